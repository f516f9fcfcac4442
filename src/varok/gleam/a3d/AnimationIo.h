#pragma once
// The .a3d file: an object stream whose animation body is written field after field; only the
// controllers of the controller lists (and what they share) are object records. Reading checks
// every count against the bytes left and refuses indices, morph keys and targets that name what
// the file does not hold.
#include <memory>
#include <string>

#include "src/varok/Stream.h"
#include "src/varok/gleam/a3d/Animation.h"

namespace varok::gleam::a3d {

void write_body(io::OStream& out, const Vertex& vertex);
void write_body(io::OStream& out, const Mesh& mesh);
void write_body(io::OStream& out, const MeshMorph& morph);
void write_body(io::OStream& out, const Material& material);
void write_body(io::OStream& out, const Object& object);
void write_body(io::OStream& out, const Animation& animation);

void read_body(io::IStream& in, Vertex& vertex);
void read_body(io::IStream& in, Mesh& mesh);
void read_body(io::IStream& in, MeshMorph& morph);
void read_body(io::IStream& in, Material& material);
void read_body(io::IStream& in, Object& object);
void read_body(io::IStream& in, Animation& animation);

// The animation of an .a3d file (from a pak or the disk) with its textures loaded from the
// file's folder; `mode` tells the texture cache how to report a missing texture. Empty when the
// file is missing or does not open, and, with the reason logged, when it is damaged.
std::shared_ptr<Animation> load_animation(const std::string& path, int mode);

// The folder of a path with its separator, "" for a bare name.
std::string texture_folder(const std::string& path);

}  // namespace varok::gleam::a3d
