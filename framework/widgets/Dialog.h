#pragma once
// The message dialog: a framed box with a centred header line, a word-wrapped body and a centred
// footer line, with up to two buttons (ids 1000 and 1001) along its bottom edge. It can be
// dragged by the mouse, reports its buttons to a DialogListener (the application unless told
// otherwise) and keeps the id of the button released last as its result, so that RunUntilResult
// can run the application until the user has answered.
//
// The buttons are siblings of the dialog in the widget manager, placed in its coordinates.
//
// Colours: 0 header, 1 body, 2 footer, 3 button label, 4 button label under the mouse, 5 fill
// and 6 outline of the drawn frame.
#include <climits>
#include <memory>
#include <string>

#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"

namespace Gleam {

class DialogButton;
class DialogListener;
class Font;
class Image;

class Dialog : public Widget, public ButtonListener {
 public:
  static constexpr int kNoResult = INT_MAX;
  static constexpr int kFirstButtonId = 1000;
  static constexpr int kSecondButtonId = 1001;

  // Button modes: 0 none, 1 "YES" and "NO", 2 "OK" and "CANCEL", 3 one button labelled with the
  // footer (the footer line is then not drawn). The images are not owned and may be null.
  Dialog(Image* component, Image* buttonImage, int id, bool isModal, const std::u16string& headerText,
         const std::u16string& linesText, const std::u16string& footerText, int mode);
  // Deletes its buttons, which leave the tree with it.
  ~Dialog() override;

  // The buttons join and leave the manager with the dialog.
  void OnAttachedToManager(WidgetManager* widgetManager) override;
  void OnDetachedFromManager(WidgetManager* widgetManager) override;
  void Draw(Graphics* g) override;
  // Keeps the buttons in front of the dialog.
  void ZOrderChanged() override;
  // Colours 3 and 4 also go to the buttons' label colours.
  void SetColor(int index, const Color& colour) override;
  // Lays the buttons out along the bottom edge.
  void Resize(int newX, int newY, int newWidth, int newHeight) override;
  // A single click starts dragging the dialog.
  void MouseDown(int mouseX, int mouseY, int button, int clickCount) override;
  void MouseUp(int mouseX, int mouseY, int button, int clickCount) override;
  void MouseDrag(int mouseX, int mouseY) override;

  virtual void SetButtonFont(Font* newFont);
  virtual void SetHeaderFont(Font* newFont);
  virtual void SetLinesFont(Font* newFont);
  virtual int GetPreferredHeight(int forWidth);
  virtual bool IsModal();
  // Runs the application's loop until a button was released, the dialog left the tree or the
  // application stops; then removes the dialog when asked. Returns the result.
  virtual int RunUntilResult(bool removeWhenDone);

  void OnButtonPress(int buttonId) override;
  void OnButtonDepress(int buttonId) override;

  // Makes the system fonts of the header and body that were not set.
  void EnsureFonts();

  Image* componentImage;
  DialogListener* listener;
  std::unique_ptr<DialogButton> firstButton;
  std::unique_ptr<DialogButton> secondButton;
  std::u16string header;
  std::u16string footer;
  std::u16string lines;
  int buttonMode;
  // The footer is drawn with the header font.
  std::unique_ptr<Font> headerFont;
  std::unique_ptr<Font> linesFont;
  int linesJustification = 0;
  int extraLineSpacing = 0;
  int buttonHeight;
  int outerLeft = 0;
  int outerTop = 0;
  int outerRight = 0;
  int outerBottom = 0;
  int contentLeft = 24;
  int contentTop = 24;
  int contentRight = 24;
  int contentBottom = 24;
  int spaceAfterHeader = 10;
  int buttonGap = 8;
  int buttonSideMargin = 0;
  bool dragging = false;
  // Where in the dialog the mouse holds it.
  int dragX = 0;
  int dragY = 0;
  int dialogId;
  bool modal;
  int result = kNoResult;

 private:
  int BodyLineSpacing() const;
};

}  // namespace Gleam
