/*
 * Routes a box to the installed handler or, with none, logs it and answers with default_answer.
 * The handler is shared between threads under g_box_mutex.
 */
#include "platform/MessageBox.h"

#include <mutex>
#include <string>

#include "platform/Debug.h"

namespace platform {
namespace {

std::mutex g_box_mutex;
MessageBoxHandler g_box_handler;

}  // namespace

int default_answer(unsigned type) {
  static const int kButtons[][3] = {
      {kIdOk, kIdOk, kIdOk},                   {kIdOk, kIdCancel, kIdCancel},
      {kIdAbort, kIdRetry, kIdIgnore},         {kIdYes, kIdNo, kIdCancel},
      {kIdYes, kIdNo, kIdNo},                  {kIdRetry, kIdCancel, kIdCancel},
      {kIdCancel, kIdTryAgain, kIdContinue},
  };
  // The low four bits pick the row, bits 8 to 11 the column: 0x104 is row 4, column 1, so kIdNo.
  // Values out of range fall back to 0.
  unsigned set = type & 0xF;
  if (set > 6) set = 0;
  unsigned def = (type >> 8) & 0xF;
  if (def > 2) def = 0;
  return kButtons[set][def];
}

int message_box(std::string_view text, std::string_view caption, unsigned type) {
  // Called on a copy, outside the lock, so a handler may open another box or replace itself
  // without deadlock.
  MessageBoxHandler handler;
  {
    std::lock_guard<std::mutex> lock(g_box_mutex);
    handler = g_box_handler;
  }
  if (handler) return handler(text, caption, type);
  std::string line = "[message box] ";
  line.append(caption);
  line += ": ";
  line.append(text);
  if (line.empty() || line.back() != '\n') line += '\n';
  debug_output(line);
  return default_answer(type);
}

void set_message_box_handler(MessageBoxHandler handler) {
  std::lock_guard<std::mutex> lock(g_box_mutex);
  g_box_handler = std::move(handler);
}

}  // namespace platform
