#pragma once
// Message boxes with Win32 numbering. Without a display a box is written to standard error and
// answered with its default button; a handler installed by the window layer (or a test) shows
// real ones.
#include <functional>
#include <string_view>

namespace platform {

// Button sets (the low four bits of the type).
inline constexpr unsigned kMbOk = 0x0;
inline constexpr unsigned kMbOkCancel = 0x1;
inline constexpr unsigned kMbAbortRetryIgnore = 0x2;
inline constexpr unsigned kMbYesNoCancel = 0x3;
inline constexpr unsigned kMbYesNo = 0x4;
inline constexpr unsigned kMbRetryCancel = 0x5;
inline constexpr unsigned kMbCancelTryContinue = 0x6;
// Icons, default buttons and placement.
inline constexpr unsigned kMbIconError = 0x10;
inline constexpr unsigned kMbIconQuestion = 0x20;
inline constexpr unsigned kMbIconWarning = 0x30;
inline constexpr unsigned kMbIconInformation = 0x40;
inline constexpr unsigned kMbDefButton2 = 0x100;
inline constexpr unsigned kMbDefButton3 = 0x200;
inline constexpr unsigned kMbSetForeground = 0x10000;
inline constexpr unsigned kMbTopmost = 0x40000;

// Answers.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdAbort = 3;
inline constexpr int kIdRetry = 4;
inline constexpr int kIdIgnore = 5;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;
inline constexpr int kIdTryAgain = 10;
inline constexpr int kIdContinue = 11;

using MessageBoxHandler = std::function<int(std::string_view text, std::string_view caption, unsigned type)>;

int message_box(std::string_view text, std::string_view caption, unsigned type);
// The answer a box of this type gives when nobody is there to click.
int default_answer(unsigned type);
// Installs the handler that shows boxes; an empty one restores the headless form.
void set_message_box_handler(MessageBoxHandler handler);

}  // namespace platform
