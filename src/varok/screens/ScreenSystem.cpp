/*
 * Collects stack changes as commands and carries them out in calculate, switching screens on and
 * off around each change before the active ones are updated. The stack holds plain pointers and
 * deletes no screen. A screen being destroyed reports itself through forget, which turns its entry
 * into null, so code that walks the stack has to expect nulls.
 */
#include "src/varok/screens/ScreenSystem.h"

#include <algorithm>
#include <vector>

#include "src/varok/Profiler.h"
#include "src/varok/screens/Screen.h"

namespace varok::screens {

namespace {
enum CommandKind { kPush = 0, kPushModal = 1, kPop = 3 };
struct Command {
  int kind;
  // Null for kPop, which acts on whatever is on top when it is carried out.
  Screen* screen;
};
}  // namespace

struct ScreenSystem_Impl_ {
  ScreenSystem* owner;
  std::vector<Screen*> stack;
  std::vector<Command> commands;
};

ScreenSystem::ScreenSystem() : m_impl(new ScreenSystem_Impl_{this, {}, {}}) {}
ScreenSystem::~ScreenSystem() { delete m_impl; }

// Null means either an empty stack or a destroyed screen's entry on top; pop_screen checks the
// stack itself to tell them apart.
Screen* ScreenSystem::top_screen() const { return m_impl->stack.empty() ? nullptr : m_impl->stack.back(); }

bool ScreenSystem::contains(const Screen* screen) const {
  return std::find(m_impl->stack.begin(), m_impl->stack.end(), screen) != m_impl->stack.end();
}

bool ScreenSystem::stack_empty() const { return m_impl->stack.empty(); }
bool ScreenSystem::commands_empty() const { return m_impl->commands.empty(); }
std::size_t ScreenSystem::stack_size() const { return m_impl->stack.size(); }
Screen* ScreenSystem::entry(std::size_t index) const { return m_impl->stack.at(index); }

namespace {
void queue(ScreenSystem_Impl_& impl, bool& pending, Command command) {
  impl.commands.push_back(command);
  pending = true;
  // The hooks may queue further commands; the top is looked up afresh for each.
  Screen* top = impl.owner->top_screen();
  if (top != nullptr && !top->is_modal()) top->on_command_queued_nonmodal();
  top = impl.owner->top_screen();
  if (top != nullptr) top->on_command_queued();
}
}  // namespace

void ScreenSystem::push(Screen& screen) {
  before_push(screen);
  queue(*m_impl, m_commands_pending, {kPush, &screen});
}

void ScreenSystem::push_modal(Screen& screen) {
  before_push_modal(screen);
  queue(*m_impl, m_commands_pending, {kPushModal, &screen});
}

void ScreenSystem::pop() {
  before_pop();
  queue(*m_impl, m_commands_pending, {kPop, nullptr});
}

void ScreenSystem::calculate() {
  ProfileBlock profile("screens::ScreenSystem::calculate()");
  while (!m_impl->commands.empty()) {
    std::vector<Command> local;
    // Hooks may queue while the batch runs; their commands land in the emptied list and run in the
    // next round of this same call.
    local.swap(m_impl->commands);
    for (const Command& command : local) {
      if (command.kind == kPush)
        push_screen(*command.screen);
      else if (command.kind == kPushModal)
        push_modal_screen(*command.screen);
      else
        pop_screen();
    }
  }
  // The list is empty here, so this clears the flag; requests made by the hooks below set it again
  // and wait for the next calculate.
  m_commands_pending = !m_impl->commands.empty();
  on_calculate();
  // By index: a screen may be destroyed (its entry nulled) or the stack may change meanwhile.
  for (std::size_t i = 0; i < m_impl->stack.size(); ++i) {
    Screen* screen = m_impl->stack[i];
    if (screen != nullptr && screen->is_active()) screen->on_calculate();
  }
}

void ScreenSystem::push_screen(Screen& screen) {
  if (Screen* top = top_screen()) {
    top->set_active(false);
    top->on_deactivated();
  }
  // A screen already stacked moves up instead of appearing twice: pushing A onto [A, B] gives [B,
  // A].
  std::erase(m_impl->stack, &screen);
  m_impl->stack.push_back(&screen);
  on_pushed(screen);
  screen.on_activated();
  screen.set_active(true);
}

void ScreenSystem::push_modal_screen(Screen& screen) {
  // The covered screen is told but keeps its active flag, so calculate goes on updating it.
  if (Screen* top = top_screen()) top->on_deactivated();
  std::erase(m_impl->stack, &screen);
  screen.set_modal(true);
  m_impl->stack.push_back(&screen);
  on_pushed_modal(screen);
  screen.on_activated();
  screen.set_active(true);
}

// Repeats while a null entry is uncovered: [A, null, B] loses B and then the null, and A is
// activated.
void ScreenSystem::pop_screen() {
  do {
    if (m_impl->stack.empty()) return;
    if (Screen* top = top_screen()) {
      top->set_active(false);
      top->on_deactivated();
    }
    on_popping();
    m_impl->stack.pop_back();
    if (Screen* uncovered = top_screen()) {
      uncovered->on_activated();
      // A screen that lay under a modal one is still active and gets only on_activated.
      if (!uncovered->is_active()) uncovered->set_active(true);
    }
  } while (!m_impl->stack.empty() && m_impl->stack.back() == nullptr);
}

void ScreenSystem::forget(Screen& screen) {
  // A queued push of a screen that is gone would be carried out on freed memory.
  std::erase_if(m_impl->commands, [&](const Command& c) { return c.screen == &screen; });
  if (!contains(&screen)) return;
  const bool pop_queued = std::any_of(m_impl->commands.begin(), m_impl->commands.end(),
                                      [](const Command& c) { return c.kind == kPop; });
  // A pop already queued will remove this entry, and a second would take the screen below too.
  if (top_screen() == &screen && screen.is_active() && !pop_queued) pop();
  // Nulled rather than erased, so the indices in calculate's loop stay valid.
  std::replace(m_impl->stack.begin(), m_impl->stack.end(), &screen, static_cast<Screen*>(nullptr));
}

}  // namespace varok::screens
