/*
 * Joins a framework edit widget to the skin and to callbacks. Each box registers itself and passes
 * the id it gets to the framework base; listener calls arrive with that id, which is looked up
 * again to reach the box. The accepts_ methods can refuse input on that way, while changed text is
 * noticed separately, by a comparison in Update.
 */
#include "src/varok/gleam/gui/EditBox.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "src/varok/gleam/gui/Skin.h"
#include "src/varok/gleam/gui/WidgetLook.h"
#include "src/varok/gleam/gui/WidgetRegistry.h"

namespace varok::gleam {

namespace {

using EditBoxRegistry = impl::WidgetRegistry<EditBox, impl::EBListener>;

}  // namespace

EditBox::EditBox(Gleam::WidgetContainer& host, const std::string& path)
    : Gleam::EditWidget(EditBoxRegistry::instance().register_control(this), EditBoxRegistry::instance().listener()),
      m_background(nullptr) {
  apply_skin(path);
  host.AddWidget(this);
}

EditBox::EditBox(Gleam::WidgetContainer& host)
    : Gleam::EditWidget(EditBoxRegistry::instance().register_control(this), EditBoxRegistry::instance().listener()),
      m_background(nullptr) {
  host.AddWidget(this);
}

EditBox::~EditBox() {
  // The id is given up first, so that the registry has no entry for the box while it leaves its
  // container.
  EditBoxRegistry::instance().unregister(Gleam::EditWidget::id);
  if (parent != nullptr) parent->RemoveWidget(this);
}

void EditBox::apply_skin(const std::string& path) {
  Skin& s = skin();
  set_font(s.find_font(path + "/font"));
  m_background = s.find_image(path);
  impl::apply_widget_look(*this, path, m_background != nullptr, {"text", "hilite", "hilite_text"});
}

void EditBox::Update() {
  Gleam::EditWidget::Update();
  // m_last_text starts empty, so text set before the first update counts as a change. The copy is
  // taken after the callback: text that the callback itself puts in is not reported again.
  if (Gleam::EditWidget::text == m_last_text) return;
  if (m_on_change) m_on_change();
  m_last_text = Gleam::EditWidget::text;
}

void EditBox::Draw(Gleam::Graphics* g) {
  if (m_background != nullptr) g->DrawImage(m_background, 0, 0);
  Gleam::EditWidget::Draw(g);
}

void EditBox::set_text(const std::u16string& text) { SetText(text, true); }

void EditBox::focus() {
  if (manager != nullptr) manager->SetFocus(this);
}

void EditBox::set_font(Gleam::Font* new_font) {
  if (new_font != nullptr) {
    SetFont(new_font);
  } else {
    Gleam::EditWidget::font.reset();
  }
}

namespace impl {

void EBListener::OnEditText(int id, const std::u16string& /*text*/) {
  EditBox* box = EditBoxRegistry::instance().find(id);
  if (box != nullptr && box->m_on_enter) box->m_on_enter(box->text());
}

bool EBListener::AcceptsKey(int id, int virtualKey) {
  EditBox* box = EditBoxRegistry::instance().find(id);
  // An id without a box accepts the key; only a registered box can refuse it, through its virtual
  // accepts_key.
  return box == nullptr || box->accepts_key(virtualKey);
}

bool EBListener::AcceptsChar(int id, char16_t character) {
  EditBox* box = EditBoxRegistry::instance().find(id);
  return box == nullptr || box->accepts_char(character);
}

bool EBListener::AcceptsText(int id, const std::u16string& text) {
  EditBox* box = EditBoxRegistry::instance().find(id);
  return box == nullptr || box->accepts_text(text);
}

}  // namespace impl

}  // namespace varok::gleam
