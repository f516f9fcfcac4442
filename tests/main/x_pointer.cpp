// What a player sees of the pointer on an X display, for pointer_under_x.sh: it moves the X
// pointer, tells whether the X server shows a cursor image (XFixes; a hidden cursor is an image
// with no opaque pixel) and whether a cursor picture is drawn into the screen's pixels at a point.
// X screenshots never hold the server's cursor, so the two questions are asked apart.
//   x_pointer window <pid>        -> "x y width height": the program's largest shown window
//   x_pointer move <x> <y>        -> the pointer to that point of the screen
//   x_pointer cursor              -> "shown", its size and hot spot, or "blank"
//   x_pointer arrow <x> <y> <picture.png> <hot x> <hot y>
//                                 -> "drawn" (exit 0) or "missing" (exit 1), with the count of the
//                                    picture's opaque pixels found on the screen at their places
// Points are in screen pixels. Exit 2 on a wrong call or a display that cannot be opened.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Found {
  Window window = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

unsigned long PidOf(Display* display, Window window) {
  const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", True);
  if (pid_atom == None) return 0;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  unsigned long pid = 0;
  if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data != nullptr && format == 32 && count == 1)
    pid = *reinterpret_cast<unsigned long*>(data);
  if (data != nullptr) XFree(data);
  return pid;
}

void FindWindow(Display* display, Window window, unsigned long pid, Found& best) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable &&
      PidOf(display, window) == pid && attributes.width * attributes.height > best.width * best.height) {
    Window child = 0;
    best.window = window;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &best.x, &best.y, &child);
    best.width = attributes.width;
    best.height = attributes.height;
  }
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return;
  for (unsigned int i = 0; i < count; ++i) FindWindow(display, children[i], pid, best);
  if (children != nullptr) XFree(children);
}

// "shown" with the cursor's size and hot spot, or "blank".
std::string CursorSeen(Display* display) {
  int event_base = 0;
  int error_base = 0;
  if (XFixesQueryExtension(display, &event_base, &error_base) == 0) {
    std::fprintf(stderr, "the X server has no XFixes\n");
    std::exit(2);
  }
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (image == nullptr) return "blank";
  bool shown = false;
  for (std::size_t i = 0; i < static_cast<std::size_t>(image->width) * image->height && !shown; ++i)
    shown = ((image->pixels[i] >> 24) & 0xFF) != 0;
  char text[64];
  std::snprintf(text, sizeof text, "shown %dx%d %d,%d", image->width, image->height, image->xhot, image->yhot);
  XFree(image);
  return shown ? text : "blank";
}

unsigned Channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  const unsigned long top = mask >> shift;
  return static_cast<unsigned>(((pixel & mask) >> shift) * 255 / top);
}

// The picture's opaque pixels against the screen's at their places, the picture's hot spot on
// (x, y); a few steps of difference allow for a 16-bit frame.
int Arrow(Display* display, int x, int y, const char* file, int hot_x, int hot_y) {
  png_image picture;
  std::memset(&picture, 0, sizeof picture);
  picture.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&picture, file) == 0) {
    std::fprintf(stderr, "cannot read %s\n", file);
    return 2;
  }
  picture.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(picture));
  if (png_image_finish_read(&picture, nullptr, rgba.data(), 0, nullptr) == 0) {
    std::fprintf(stderr, "cannot read %s\n", file);
    return 2;
  }
  const int width = static_cast<int>(picture.width);
  const int height = static_cast<int>(picture.height);
  const int screen_w = DisplayWidth(display, DefaultScreen(display));
  const int screen_h = DisplayHeight(display, DefaultScreen(display));
  const int left = x - hot_x;
  const int top = y - hot_y;
  if (left < 0 || top < 0 || left + width > screen_w || top + height > screen_h) {
    std::fprintf(stderr, "the picture at %d,%d lies partly off the screen\n", left, top);
    return 2;
  }
  XImage* shot = XGetImage(display, DefaultRootWindow(display), left, top, static_cast<unsigned>(width),
                           static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (shot == nullptr) {
    std::fprintf(stderr, "cannot read the screen\n");
    return 2;
  }
  int opaque = 0;
  int found = 0;
  for (int py = 0; py < height; ++py) {
    for (int px = 0; px < width; ++px) {
      const unsigned char* p = &rgba[static_cast<std::size_t>((py * width + px) * 4)];
      if (p[3] != 255) continue;
      ++opaque;
      const unsigned long pixel = XGetPixel(shot, px, py);
      const unsigned seen[3] = {Channel(pixel, shot->red_mask), Channel(pixel, shot->green_mask),
                                Channel(pixel, shot->blue_mask)};
      bool same = true;
      for (int c = 0; c < 3; ++c) same = same && std::abs(static_cast<int>(seen[c]) - static_cast<int>(p[c])) <= 24;
      if (same) ++found;
    }
  }
  XDestroyImage(shot);
  const bool drawn = opaque > 0 && found * 100 >= opaque * 95;
  std::printf("%s %d of %d\n", drawn ? "drawn" : "missing", found, opaque);
  return drawn ? 0 : 1;
}

int Usage() {
  std::fprintf(stderr,
               "usage: x_pointer window <pid> | move <x> <y> | cursor | arrow <x> <y> <picture.png> <hot x> <hot y>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "cannot open the display\n");
    return 2;
  }
  int result = 0;
  if (command == "window" && argc == 3) {
    Found found;
    FindWindow(display, DefaultRootWindow(display), std::strtoul(argv[2], nullptr, 10), found);
    if (found.window == 0) {
      result = 1;
    } else {
      std::printf("%d %d %d %d\n", found.x, found.y, found.width, found.height);
    }
  } else if (command == "move" && argc == 4) {
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, std::atoi(argv[2]), std::atoi(argv[3]));
    XSync(display, False);
  } else if (command == "cursor" && argc == 2) {
    std::printf("%s\n", CursorSeen(display).c_str());
  } else if (command == "arrow" && argc == 7) {
    result = Arrow(display, std::atoi(argv[2]), std::atoi(argv[3]), argv[4], std::atoi(argv[5]), std::atoi(argv[6]));
  } else {
    result = Usage();
  }
  XCloseDisplay(display);
  return result;
}
