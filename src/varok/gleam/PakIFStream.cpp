/*
 * Feeds an object stream from the pak file functions. Opening measures the file and then reads the
 * stream header through the same buffer; closing also drops the object maps and the data start, so
 * one stream can serve several files in turn. Whether a file was found is told by is_open.
 */
#include "src/varok/gleam/PakIFStream.h"

#include <cstdio>

#include "framework/media/PakInterface.h"

namespace varok::gleam {

PakIFStreamBuf::~PakIFStreamBuf() { close(); }

void PakIFStreamBuf::open(std::string_view name) {
  close();
  m_name = std::string(name);
  m_file = p_fopen(m_name.c_str(), "rb");
  if (!m_file) return;
  // The size is taken once, by going to the end; the way back is needed because reading starts at
  // the current position.
  p_fseek(m_file, 0, SEEK_END);
  m_size = p_ftell(m_file);
  p_fseek(m_file, 0, SEEK_SET);
}

void PakIFStreamBuf::close() {
  if (m_file) p_fclose(m_file);
  m_file = nullptr;
  m_size = 0;
}

int64_t PakIFStreamBuf::remaining() {
  if (!m_file || m_size < 0) return -1;
  long position = p_ftell(m_file);
  // With a size of 100 and a position of 40 this gives 60; a position past the end gives 0, and -1
  // means the amount is not known.
  return position < 0 ? -1 : (m_size > position ? m_size - position : 0);
}

std::streamsize PakIFStreamBuf::xsgetn(char* buffer, std::streamsize n) {
  if (!m_file || n <= 0) return 0;
  // One item of n bytes, so the count is 1 only for a full block.
  size_t whole = p_fread(buffer, static_cast<size_t>(n), 1, m_file);
  return whole == 1 ? n : 0;
}

PakIFStreamBuf::pos_type PakIFStreamBuf::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                 std::ios_base::openmode) {
  if (!m_file) return pos_type(off_type(-1));
  int origin = direction == std::ios_base::beg ? SEEK_SET : direction == std::ios_base::cur ? SEEK_CUR : SEEK_END;
  if (p_fseek(m_file, static_cast<long>(offset), origin) != 0) return pos_type(off_type(-1));
  return pos_type(off_type(p_ftell(m_file)));
}

PakIFStream::PakIFStream() { init(&m_file_buffer); }

PakIFStream::PakIFStream(std::string_view name) : PakIFStream() { open(name); }

PakIFStream::~PakIFStream() {
  m_file_buffer.close();
  clear_maps();
}

void PakIFStream::open(std::string_view name) {
  if (is_open()) close();
  // A failure left by the last file would otherwise make the reads of this one fail.
  clear(0);
  m_file_buffer.open(name);
  if (m_file_buffer.is_open()) read_header();
}

void PakIFStream::close() {
  m_file_buffer.close();
  clear_maps();
  set_data_start(0);
}

}  // namespace varok::gleam
