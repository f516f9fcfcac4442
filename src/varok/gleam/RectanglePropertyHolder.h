#pragma once
// Rectangle holders: property holders of on-screen objects with a position and a size, kept in
// the "position" and "dimensions" properties. A new text applied to those properties moves or
// resizes the object through its updaters; the on-screen editor finds, draws and moves objects
// through the uniform rectangle interface.
//
// A holder whose group or properties a store took away (a removed group, a property carried to
// the other store) reads the object's own rectangle, or its defaults when it has no object, and
// sets nothing.
#include <string>

#include "src/varok/gleam/GleamPropertyHolder.h"
#include "src/varok/math/Rect.h"
#include "src/varok/math/Vector.h"

namespace varok::gleam {

// What a rectangle holder needs of the control it follows; the controls implement it.
class HeldControl {
 public:
  virtual ~HeldControl() = default;
  virtual math::Point2<int> position() const = 0;
  virtual math::Dimensions2 dimensions() const = 0;
  virtual void set_position(const math::Point2<int>& position) = 0;
  virtual void set_dimensions(const math::Dimensions2& size) = 0;
  // In window coordinates.
  virtual math::Point2<int> absolute_position() const = 0;
  virtual bool is_visible() const = 0;
  // The control belongs to the top screen of its screen system.
  virtual bool is_on_top_screen() const = 0;
  // The control lets the on-screen editor move it.
  virtual bool is_visually_editable() const = 0;
};

// What a holder needs of a text spot; the position is relative to the owning control.
class HeldSpot {
 public:
  virtual ~HeldSpot() = default;
  virtual math::Point2<int> position() const = 0;
  virtual math::Dimensions2 dimensions() const = 0;
  virtual void set_position(const math::Point2<int>& position) = 0;
  virtual void set_dimensions(const math::Dimensions2& size) = 0;
};

class RectanglePropertyHolderBase : public GleamPropertyHolder {
 public:
  using GleamPropertyHolder::GleamPropertyHolder;

  virtual math::Point2<int> position() const = 0;
  virtual math::Dimensions2 dimensions() const = 0;
  virtual void set_position(const math::Point2<int>& position) = 0;
  virtual void set_dimensions(const math::Dimensions2& size) = 0;
  virtual math::Point2<int> absolute_position() const = 0;
  // Whether the on-screen editor may pick the object now.
  virtual bool is_editable_now() const = 0;

  // The object was placed by the program's own layout, not by a developer: the properties show
  // where it is (the editor follows them), but the store holds no change to save for it, so a
  // plain run never writes the properties files.
  void follow_position(const math::Point2<int>& position);
  void follow_dimensions(const math::Dimensions2& size);

 protected:
  // The texts of "position" and "dimensions", when the group still holds them and they read.
  std::optional<math::Point2<int>> stored_position() const;
  std::optional<math::Dimensions2> stored_dimensions() const;
  // Sets the property's text when it exists; a changed text runs its updaters and marks the
  // store modified.
  void set_text(const std::string& name, const std::string& text);
  // Joins and leaves the on-screen editor's list when one is published.
  void join_visual_holders();
  void leave_visual_holders();
};

// The holder a control keeps for its skin path, in the language store. The control registers
// its rectangle through register_rectangle once the holder is made.
class ControlPropertyHolder : public RectanglePropertyHolderBase {
 public:
  ControlPropertyHolder(HeldControl& control, const std::string& skin_path);
  ~ControlPropertyHolder() override;

  // "position" and "dimensions" with the control's rectangle as defaults and updaters bound to
  // its set operations, which run at once, so a stored rectangle moves the control.
  void register_rectangle();

  math::Point2<int> position() const override;
  math::Dimensions2 dimensions() const override;
  void set_position(const math::Point2<int>& position) override;
  void set_dimensions(const math::Dimensions2& size) override;
  math::Point2<int> absolute_position() const override;
  bool is_editable_now() const override;

  // The control tells its holder after it moved or resized; nothing follows from it.
  void position_changed() {}
  void dimensions_changed() {}

 private:
  HeldControl& m_control;
};

// A holder with its own rectangle properties, registered with the defaults and no updater.
class RectanglePropertyHolder : public RectanglePropertyHolderBase {
 public:
  // A width or height of 0 or less becomes 50.
  RectanglePropertyHolder(const std::string& path, const math::Point2<int>& default_position,
                          const math::Dimensions2& default_size, bool common);
  RectanglePropertyHolder(const std::string& path, const std::string& store_id,
                          const math::Point2<int>& default_position = {0, 0},
                          const math::Dimensions2& default_size = {50, 50});
  ~RectanglePropertyHolder() override;

  math::Point2<int> position() const override;
  math::Dimensions2 dimensions() const override;
  void set_position(const math::Point2<int>& position) override;
  void set_dimensions(const math::Dimensions2& size) override;
  math::Point2<int> absolute_position() const override { return position(); }
  bool is_editable_now() const override { return true; }

 private:
  void register_defaults();

  math::Point2<int> m_default_position;
  math::Dimensions2 m_default_size;
};

// A control's rectangle in a holder of its own path (the editable static texts).
class PropertyControlHolder : public RectanglePropertyHolder {
 public:
  PropertyControlHolder(HeldControl& control, const std::string& path, bool common);

  math::Point2<int> absolute_position() const override { return m_control.absolute_position(); }
  bool is_editable_now() const override { return m_control.is_visible() && m_control.is_on_top_screen(); }

 private:
  HeldControl& m_control;
};

// A developer-placed text spot's rectangle; the spot moves to the stored position (or (0, 0))
// at once, and unless `without_dimensions` takes the stored size (or 50 x 50).
class PropertySpotHolder : public RectanglePropertyHolder {
 public:
  PropertySpotHolder(HeldSpot& spot, HeldControl& owner, bool without_dimensions, const std::string& path,
                     const std::string& store_id);

  math::Point2<int> absolute_position() const override { return m_owner.absolute_position() + m_spot.position(); }
  bool is_editable_now() const override { return m_owner.is_on_top_screen(); }

 private:
  HeldSpot& m_spot;
  HeldControl& m_owner;
};

}  // namespace varok::gleam
