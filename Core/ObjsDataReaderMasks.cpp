// The object data reader's table of masks and the mask file that keeps them.
#include <exception>
#include <string_view>

#include "Core/MaskData.h"
#include "Core/ObjsDataReader.h"
#include "framework/media/PakInterface.h"
#include "logic/Report.h"
#include "platform/FileSystem.h"
#include "src/varok/Folder.h"
#include "src/varok/MemBuf.h"
#include "src/varok/PtrRefs.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/DamagedFiles.h"
#include "src/varok/gleam/PakIFStream.h"

namespace varok::game::core {

namespace {
gleam::ConfigValueReadOnly<bool> cheating("debug/@cheating", false);
}  // namespace

MaskDataPtr ObjsDataReader::mask_data(const std::string& name) const {
  auto it = m_masks.find(name);
  return it == m_masks.end() ? MaskDataPtr() : it->second;
}

void ObjsDataReader::add_mask(const MaskDataPtr& mask) {
  if (mask) m_masks[mask->name()] = mask;
}

void ObjsDataReader::trim_masks() {
  for (auto& [name, mask] : m_masks) mask->trim();
}

void ObjsDataReader::untrim_masks() {
  for (auto& [name, mask] : m_masks) mask->untrim();
}

namespace {

// The masks of the file as far as it reads (a damaged file gives those before the damage, never
// an exception); false when it does not read whole.
bool read_mask_file(const std::string& file, std::map<std::string, MaskDataPtr>& read) {
  gleam::PakIFStream in;
  in.set_exceptions(0);
  in.open(file);
  in.read_u8();
  uint32_t count = 0;
  // A pair takes at least its key's length and an object record's tag.
  if (!in.ok() || !in.read_count(count, 8)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    std::string key;
    if (!in.read_string(key)) return false;
    MaskDataPtr mask;
    io::read_value(in, mask);
    if (!in.ok()) return false;
    if (mask) read[key] = mask;
  }
  return true;
}

}  // namespace

void ObjsDataReader::read_masks() {
  m_masks_damaged = false;
  std::map<std::string, MaskDataPtr> read;
  bool from_data = true;
  if (!m_masks_user_file.empty() && p_FileExists(m_masks_user_file.c_str())) {
    if (read_mask_file(m_masks_user_file, read)) {
      from_data = false;
    } else {
      // The user's copy stands for the data's file: one that reads in part would give its masks
      // up to the damage on every run, and the masks painted since would never be written over
      // it. It is kept aside for the developer, who is told where, and the data's file is read.
      read.clear();
      logic::report("The masks file " + m_masks_user_file + " does not read whole: " + m_masks_file +
                    " is read instead");
      const std::string aside = gleam::Config::keep_aside(m_masks_user_file);
      // A copy that could not be moved must not be written over either.
      if (aside.empty()) m_masks_damaged = true;
      gleam::tell_damaged_file({m_masks_user_file, aside, "the level editor's masks do not read whole"});
    }
  }
  if (from_data && p_FileExists(m_masks_file.c_str()) && !read_mask_file(m_masks_file, read)) {
    m_masks_damaged = true;
    logic::report("The masks file " + m_masks_file + " does not read whole: " + std::to_string(read.size()) +
                  " masks were read, and the file is not written over");
  }
  m_masks.clear();
  for (auto& [key, mask] : read) {
    mask->register_obj(*this);
    m_masks[mask->name()] = mask;
  }
}

bool ObjsDataReader::save_masks() const { return save_masks_to(m_masks_file); }

bool ObjsDataReader::save_masks_to(const std::string& file) const {
  try {
    if (!create_folder_chain(file)) throw io::Failure("cannot create the folder");
    io::MemBuf buffer;
    {
      io::OStream out(&buffer);
      out.set_exceptions(io::Stream::default_exceptions);
      out.write_header();
      out.write_u8(0);
      io::write_value(out, m_masks);
    }
    if (!platform::write_file_atomically(file, std::string_view(buffer.data(), buffer.size())))
      throw io::Failure("cannot write");
    return true;
  } catch (const std::exception&) {
    logic::report("Не смог записать файл: " + file);
    return false;
  }
}

void ObjsDataReader::save_masks_when_cheating() const {
  if (!cheating.value() || !m_masks_edited || m_masks_damaged || m_masks_user_file.empty()) return;
  save_masks_to(m_masks_user_file);
}

}  // namespace varok::game::core
