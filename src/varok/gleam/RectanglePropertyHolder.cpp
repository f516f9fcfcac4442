/*
 * Keeps on-screen rectangles as the text of two properties. A set operation writes formatted text,
 * and the updater bound to the property, where there is one, carries the value on to the control
 * or spot. Reading parses the text back or asks the object, with a fallback when the text is
 * missing or unreadable. Holders join the on-screen editor's list during construction and leave it
 * in their destructors; a ControlPropertyHolder also needs register_rectangle before its control
 * follows the texts.
 */
#include "src/varok/gleam/RectanglePropertyHolder.h"

#include "src/varok/Properties.h"
#include "src/varok/PropertyManager.h"
#include "src/varok/gleam/GleamVisualHoldersManager.h"
#include "src/varok/gleam/PropertyText.h"

namespace varok::gleam {

namespace {

constexpr const char* kPosition = "position";
constexpr const char* kDimensions = "dimensions";

// Each side is judged by itself: 120 x 0 becomes 120 x 50, and -5 x 20 becomes 50 x 20.
math::Dimensions2 usable_size(const math::Dimensions2& size) {
  return {size.width <= 0 ? 50 : size.width, size.height <= 0 ? 50 : size.height};
}

// Runs a change of a holder's properties and leaves the store's modified mark as it was.
template <class Change>
void leave_unmarked(properties::PropertyManager* owner, Change change) {
  // Read before the change, because the change may set the mark. It is cleared afterwards only if
  // it was clear here, so an earlier edit that still waits to be saved stays marked.
  const bool was_modified = owner != nullptr && owner->modified();
  change();
  if (owner != nullptr && !was_modified) owner->set_modified(false);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// RectanglePropertyHolderBase

std::optional<math::Point2<int>> RectanglePropertyHolderBase::stored_position() const {
  if (!group()) return std::nullopt;
  auto property = group()->find(kPosition);
  return property ? parse_point_property(property->value()) : std::nullopt;
}

std::optional<math::Dimensions2> RectanglePropertyHolderBase::stored_dimensions() const {
  if (!group()) return std::nullopt;
  auto property = group()->find(kDimensions);
  return property ? parse_dimensions_property(property->value()) : std::nullopt;
}

// Makes no property: a name that is not found is ignored.
void RectanglePropertyHolderBase::set_text(const std::string& name, const std::string& text) {
  if (!group()) return;
  if (auto property = group()->find(name)) property->set_value(text);
}

// Takes the same path as a developer's move, updaters included; just the modified mark is put
// back.
void RectanglePropertyHolderBase::follow_position(const math::Point2<int>& position) {
  leave_unmarked(store(), [&] { set_position(position); });
}

void RectanglePropertyHolderBase::follow_dimensions(const math::Dimensions2& size) {
  leave_unmarked(store(), [&] { set_dimensions(size); });
}

void RectanglePropertyHolderBase::join_visual_holders() {
  if (GleamVisualHoldersManager* manager = visual_holders_manager()) manager->add_holder(this);
}

// The manager is asked for again rather than remembered from the join, so leaving does nothing
// when none is published by then.
void RectanglePropertyHolderBase::leave_visual_holders() {
  if (GleamVisualHoldersManager* manager = visual_holders_manager()) manager->remove_holder(this);
}

// ---------------------------------------------------------------------------------------------
// ControlPropertyHolder

ControlPropertyHolder::ControlPropertyHolder(HeldControl& control, const std::string& skin_path)
    : RectanglePropertyHolderBase(skin_path, false), m_control(control) {
  // The properties wait for register_rectangle: their updaters run at once and would call the
  // control while its holder is still being made.
  join_visual_holders();
}

// Leaves here and not in the base destructor, where the rectangle operations are pure virtual
// again and the editor's list could no longer call them.
ControlPropertyHolder::~ControlPropertyHolder() { leave_visual_holders(); }

void ControlPropertyHolder::register_rectangle() {
  // The updaters capture the control's address, not this holder, so the control must live as long
  // as they can run.
  HeldControl* control = &m_control;
  position_property(kPosition, control->position(),
                    properties::make_value_updater<math::Point2<int>>(
                        [control](const math::Point2<int>& p) { control->set_position(p); }));
  // The default size is read after the position's updater has run, so it is the size the control
  // has at that point.
  dimensions_property(kDimensions, control->dimensions(),
                      properties::make_value_updater<math::Dimensions2>(
                          [control](const math::Dimensions2& size) { control->set_dimensions(size); }));
}

math::Point2<int> ControlPropertyHolder::position() const { return stored_position().value_or(m_control.position()); }

// Unlike position, this does not look at the stored text: if the text says 80 x 20 while the
// control is 100 x 20, the answer is 100 x 20.
math::Dimensions2 ControlPropertyHolder::dimensions() const { return m_control.dimensions(); }

// Writes the text and does not touch the control itself; the move comes from the updater bound in
// register_rectangle.
void ControlPropertyHolder::set_position(const math::Point2<int>& position) {
  set_text(kPosition, format_point_property(position));
}

void ControlPropertyHolder::set_dimensions(const math::Dimensions2& size) {
  set_text(kDimensions, format_dimensions_property(size));
}

math::Point2<int> ControlPropertyHolder::absolute_position() const { return m_control.absolute_position(); }

bool ControlPropertyHolder::is_editable_now() const {
  return m_control.is_visually_editable() && m_control.is_visible() && m_control.is_on_top_screen();
}

// ---------------------------------------------------------------------------------------------
// RectanglePropertyHolder

RectanglePropertyHolder::RectanglePropertyHolder(const std::string& path, const math::Point2<int>& default_position,
                                                 const math::Dimensions2& default_size, bool common)
    : RectanglePropertyHolderBase(path, common),
      m_default_position(default_position),
      m_default_size(usable_size(default_size)) {
  register_defaults();
}

RectanglePropertyHolder::RectanglePropertyHolder(const std::string& path, const std::string& store_id,
                                                 const math::Point2<int>& default_position,
                                                 const math::Dimensions2& default_size)
    : RectanglePropertyHolderBase(path, store_id),
      m_default_position(default_position),
      m_default_size(usable_size(default_size)) {
  register_defaults();
}

RectanglePropertyHolder::~RectanglePropertyHolder() { leave_visual_holders(); }

void RectanglePropertyHolder::register_defaults() {
  // Joins before the properties are registered; a rectangle asked for in between is still
  // answered, from the defaults that the constructors have set by now.
  join_visual_holders();
  position_property(kPosition, m_default_position);
  dimensions_property(kDimensions, m_default_size);
}

math::Point2<int> RectanglePropertyHolder::position() const { return stored_position().value_or(m_default_position); }

// A stored size is returned as parsed; the minimum of 50 was applied to the default alone.
math::Dimensions2 RectanglePropertyHolder::dimensions() const { return stored_dimensions().value_or(m_default_size); }

void RectanglePropertyHolder::set_position(const math::Point2<int>& position) {
  set_text(kPosition, format_point_property(position));
}

void RectanglePropertyHolder::set_dimensions(const math::Dimensions2& size) {
  set_text(kDimensions, format_dimensions_property(size));
}

// ---------------------------------------------------------------------------------------------
// PropertyControlHolder and PropertySpotHolder

PropertyControlHolder::PropertyControlHolder(HeldControl& control, const std::string& path, bool common)
    : RectanglePropertyHolder(path, control.position(), control.dimensions(), common), m_control(control) {
  // The base constructor has already registered both names without updaters; registering them
  // again binds them to the control. The lambdas take this local pointer because naming m_control
  // would capture the holder instead.
  HeldControl* target = &control;
  position_property(kPosition, control.position(),
                    properties::make_value_updater<math::Point2<int>>(
                        [target](const math::Point2<int>& p) { target->set_position(p); }));
  dimensions_property(kDimensions, control.dimensions(),
                      properties::make_value_updater<math::Dimensions2>(
                          [target](const math::Dimensions2& size) { target->set_dimensions(size); }));
}

// The base is given no defaults, so (0, 0) and 50 x 50 are registered before the spot's own
// rectangle is offered. A spot at (30, 10) with nothing stored therefore moves to (0, 0).
PropertySpotHolder::PropertySpotHolder(HeldSpot& spot, HeldControl& owner, bool without_dimensions,
                                       const std::string& path, const std::string& store_id)
    : RectanglePropertyHolder(path, store_id), m_spot(spot), m_owner(owner) {
  HeldSpot* target = &spot;
  position_property(kPosition, spot.position(),
                    properties::make_value_updater<math::Point2<int>>(
                        [target](const math::Point2<int>& p) { target->set_position(p); }));
  // Without this step the "dimensions" property still exists from the base constructor, but a new
  // text in it does not resize the spot.
  if (!without_dimensions) {
    dimensions_property(kDimensions, spot.dimensions(),
                        properties::make_value_updater<math::Dimensions2>(
                            [target](const math::Dimensions2& size) { target->set_dimensions(size); }));
  }
}

}  // namespace varok::gleam
