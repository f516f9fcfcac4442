#include "src/varok/gleam/gui/ScrollBar.h"

#include <exception>
#include <initializer_list>
#include <utility>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/ListWidget.h"
#include "src/varok/gleam/gui/Skin.h"

namespace varok::gleam {

namespace {

// Reads the pictures in order until one is missing: those after it stay empty, as a skin that
// lacks one state lacks the rest. True when all were found.
bool read_images(const std::string& path, std::initializer_list<std::pair<const char*, Gleam::Image**>> images) {
  try {
    for (const auto& [name, target] : images) *target = skin().image(path + name);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

}  // namespace

// --- ScrollBarButton ---

ScrollBarButton::ScrollBarButton(ScrollBar& bar, int type, const std::string& path)
    : Gleam::ScrollbuttonWidget(type, nullptr, type), m_bar(&bar), m_type(type) {
  listener = &m_listener;
  if (read_images(path, {{"/normal", &m_normal}, {"/active", &m_active}, {"/selected", &m_selected}}))
    m_current = m_normal;
  bar.AddWidget(this);
}

void ScrollBarButton::Draw(Gleam::Graphics* g) {
  if (m_current != nullptr)
    g->DrawImage(m_current, 0, 0);
  else
    Gleam::ScrollbuttonWidget::Draw(g);
}

void ScrollBarButton::MouseEnter() {
  Gleam::ScrollbuttonWidget::MouseEnter();
  show(m_active);
}

void ScrollBarButton::MouseLeave() {
  Gleam::ScrollbuttonWidget::MouseLeave();
  show(m_normal);
}

void ScrollBarButton::MouseDownCode(int mouseX, int mouseY, int clickCode) {
  show(m_selected);
  Gleam::ScrollbuttonWidget::MouseDownCode(mouseX, mouseY, clickCode);
}

void ScrollBarButton::MouseUpAt(int mouseX, int mouseY) {
  Gleam::ScrollbuttonWidget::MouseUpAt(mouseX, mouseY);
  show(m_active);
}

void ScrollBarButton::show(Gleam::Image* image) {
  if (image == m_current) return;
  m_current = image;
  MarkDirty();
}

void ScrollBarButton::BL::OnButtonPress(int /*id*/) {
  switch (m_button->m_type) {
    case 1:
    case 3:
      m_button->m_bar->step_up();
      break;
    case 2:
    case 4:
      m_button->m_bar->step_down();
      break;
    default:
      break;
  }
}

// --- ScrollBar ---

ScrollBar::ScrollBar(const std::string& path)
    : Gleam::ScrollbarWidget(0, nullptr), m_scroll_listener(std::make_shared<SBListener>()) {
  listener = m_scroll_listener.get();
  Skin& s = skin();
  const math::Dimensions2 size = s.dimensions(path);
  Resize(0, 0, size.width, size.height);
  if (s.value_exist(path + "/thumb", "dimensions")) m_thumb_size = s.dimensions(path + "/thumb").height;

  // The skinned arrows take the place of the framework's own.
  RemoveWidget(upButton.get());
  RemoveWidget(downButton.get());
  upButton = std::make_unique<ScrollBarButton>(*this, 1, path + "/buttons/up");
  downButton = std::make_unique<ScrollBarButton>(*this, 2, path + "/buttons/down");
  upButton->SetDisabled(disabled);
  downButton->SetDisabled(disabled);

  if (read_images(path, {{"/thumb_normal", &m_thumb_normal},
                         {"/thumb_active", &m_thumb_active},
                         {"/thumb_selected", &m_thumb_selected}}))
    m_thumb_current = m_thumb_normal;
  m_background = s.find_image(path + "/background");
}

ScrollBar::~ScrollBar() { detach(); }

void ScrollBar::Update() {
  Gleam::ScrollbarWidget::Update();
  if (dragging && m_thumb_size != -1) show_thumb(m_thumb_selected);
}

void ScrollBar::Draw(Gleam::Graphics* g) {
  if (m_background == nullptr) {
    Gleam::ScrollbarWidget::Draw(g);
    return;
  }
  g->DrawImage(m_background, 0, 0);
  DrawThumb(g, 0, GetThumbPosition(), width, GetThumbSize());
}

void ScrollBar::DrawThumb(Gleam::Graphics* g, int thumbX, int thumbY, int thumbWidth, int thumbHeight) {
  if (m_thumb_current != nullptr)
    g->DrawImage(m_thumb_current, thumbX, thumbY);
  else
    Gleam::ScrollbarWidget::DrawThumb(g, thumbX, thumbY, thumbWidth, thumbHeight);
}

int ScrollBar::GetThumbSize() {
  return m_thumb_size != -1 ? m_thumb_size : Gleam::ScrollbarWidget::GetThumbSize();
}

void ScrollBar::MouseLeave() {
  Gleam::ScrollbarWidget::MouseLeave();
  show_thumb(m_thumb_normal);
}

void ScrollBar::MouseMove(int mouseX, int mouseY) {
  Gleam::ScrollbarWidget::MouseMove(mouseX, mouseY);
  show_thumb_for(mouseX, mouseY);
}

void ScrollBar::MouseUpAt(int mouseX, int mouseY) {
  Gleam::ScrollbarWidget::MouseUpAt(mouseX, mouseY);
  show_thumb_for(mouseX, mouseY);
}

void ScrollBar::attach(Gleam::ListWidget* list) {
  detach();
  m_reporting = false;
  listener = m_scroll_listener.get();
  if (list == nullptr) return;
  ResizeScrollbar(list->width - width, 0, width, height);
  SetMaxValue(list->GetLineCount());
  SetPageSize(list->pageSize);
  list->scrollbar = this;
  m_scroll_listener->list = list;
  m_list = list;
  list->AddWidget(this);
}

void ScrollBar::detach() {
  if (m_list == nullptr) return;
  // A list destroyed before its bar has already let it go (and cleared its parent): the list
  // must not be touched then.
  if (parent == m_list) {
    m_list->RemoveWidget(this);
    if (m_list->scrollbar == this) m_list->scrollbar = nullptr;
  }
  m_scroll_listener->list = nullptr;
  m_list = nullptr;
}

void ScrollBar::report_to(Gleam::ScrollListener* target) {
  detach();
  m_reporting = target != nullptr;
  listener = m_reporting ? target : m_scroll_listener.get();
}

void ScrollBar::step_down() {
  if (m_list != nullptr || m_reporting) SetValue(value + 1);
}

void ScrollBar::step_up() {
  if (m_list != nullptr || m_reporting) SetValue(value - 1);
}

void ScrollBar::show_thumb(Gleam::Image* image) {
  if (image == m_thumb_current) return;
  m_thumb_current = image;
  MarkDirty();
}

void ScrollBar::show_thumb_for(int mouseX, int mouseY) {
  // Only a thumb of the skin's own length knows where it is under the mouse.
  const int p = GetThumbPosition();
  const bool over = mouseX >= 0 && mouseX < width && mouseY >= p && mouseY < p + m_thumb_size;
  show_thumb(over ? m_thumb_active : m_thumb_normal);
}

void ScrollBar::SBListener::OnScrollPosition(int id, double position) {
  if (list != nullptr) list->OnScrollPosition(id, position);
}

}  // namespace varok::gleam
