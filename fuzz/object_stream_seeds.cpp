// Writes the seed corpus of the object-stream fuzz target: valid streams of every kind it
// reads, each prefixed with the target's mode byte.
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "fuzz/FuzzClasses.h"
#include "src/varok/MemBuf.h"
#include "src/varok/Registry1.h"

namespace {

using namespace varok;
using namespace varok::fuzz;

// The mode byte goes in front because the target takes its first byte as the mode and hands only
// the rest to the stream. The folder must already exist, since std::ofstream creates no
// directories.
void save(const std::string& folder, const std::string& name, uint8_t how, const io::MemBuf& buffer) {
  std::ofstream file(folder + "/" + name, std::ios::binary);
  file.put(static_cast<char>(how));
  file.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
}

// A graph with sharing, a cycle through plain pointers, shared and weak pointers, containers
// and every kind of value.
PtrRefsHandle<Node> graph() {
  auto root = make_refs<Node>();
  root->name = "root";
  root->title = u"\u041a\u043e\u0440\u0435\u043d\u044c";
  root->values = {1, -2, 300000};
  root->weights = {{"alpha", 0.5f}, {"beta", -1.25f}};
  root->tags = {"x", "yy"};
  root->ids = {7, 9};
  auto leaf = std::make_shared<Leaf>();
  leaf->value = 42;
  leaf->label = "leaf";
  auto shared = make_refs<Node>();
  shared->name = "shared";
  shared->parent = root.get();
  shared->version = 1;
  for (int i = 0; i < 3; ++i) {
    auto child = make_refs<Node>();
    child->name = "child" + std::to_string(i);
    child->parent = root.get();
    child->next = shared;
    child->leaf = leaf;
    // A weak pointer alone would not keep the leaf: once the local handle goes at the return, the
    // children's shared pointers hold it.
    child->seen = leaf;
    root->children.push_back(child);
  }
  auto blob = make_refs<Blob>();
  blob->data = {1, 2, 3, 4, 5};
  root->any = blob;
  root->next = root->children.front();
  // A plain pointer, valid after the return because the children's next handles keep this node
  // alive.
  root->extra = shared.get();
  return root;
}

// Each command byte is followed by the value that read_commands reads for it, so the two must
// change together. The later commands name objects the first one already reached through root, so
// one object comes up under several kinds of pointer.
void write_graph(io::OStream& out, const PtrRefsHandle<Node>& root) {
  std::vector<PtrRefsHandle<Tracked>> handles{root, root->any};
  out.write_u8(command::handles);
  io::write_value(out, handles);
  out.write_u8(command::shared_leaf);
  io::write_value(out, root->children[0]->leaf);
  out.write_u8(command::weak_leaf);
  io::write_value(out, root->children[1]->seen);
  out.write_u8(command::object);
  io::write_ptr(out, root->children[2].get());
  out.write_u8(command::block);
  out.write_shared_block("bytes", 5, "char");
  out.write_u8(command::given_leaf);
  io::write_ptr(out, root->children[0]->leaf.get());
}

// Letting go of handles can free other objects, so the loop walks a copy of the live set and looks
// each pointer up again before using it.
void release(PtrRefsHandle<Node>& root) {
  std::vector<Tracked*> all(Tracked::live().begin(), Tracked::live().end());
  root.reset();
  for (Tracked* object : all) {
    if (Tracked::live().count(object)) object->drop_links();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  PtrRefsHandle<Node> root = graph();

  // The same graph is written for each mode; only the leading byte differs, choosing the buffer
  // type or the exception mask on the reading side.
  for (uint8_t how : {uint8_t{0}, mode::blind_buffer, mode::skip_unknown}) {
    io::MemBuf buffer;
    io::OStream out(&buffer);
    out.write_header();
    write_graph(out, root);
    save(folder, "graph_mode" + std::to_string(how), how, buffer);
  }
  {
    // Without body lengths.
    io::MemBuf buffer;
    io::OStream out(&buffer);
    out.set_flags(0);
    out.write_header();
    write_graph(out, root);
    save(folder, "graph_no_lengths", 0, buffer);
  }
  {
    // A legacy stream: no header, the old factory records.
    io::MemBuf buffer;
    // Declared before the stream, so it is destroyed after the stream that holds its address.
    io::Registry1 legacy;
    io::OStream out(&buffer);
    out.set_registry(&legacy);
    out.set_flags(0);
    write_graph(out, root);
    save(folder, "graph_legacy", 0, buffer);
  }
  {
    // An object of a class the reader does not know, then a known one, read on.
    struct Stranger : io::Object {
      void write(io::OStream& out) const override { out.write_u32(1).write_string("unknown"); }
      void read(io::IStream&) override {}
    } stranger;
    io::MemBuf buffer;
    io::OStream out(&buffer);
    out.write_header();
    out.write_u8(command::object);
    out.write_object(&stranger, "class varok::fuzz::Stranger");
    out.write_u8(command::object);
    // This known leaf is reached only when the reader gets past the unknown object before it.
    io::write_ptr(out, root->children[0]->leaf.get());
    save(folder, "unknown_class", mode::skip_unknown, buffer);
  }
  {
    // Cut in the middle, read without exceptions.
    io::MemBuf buffer;
    io::OStream out(&buffer);
    out.write_header();
    write_graph(out, root);
    io::MemBuf cut;
    // Half the size rounds down, so 301 bytes would leave 150. With the exception mask at zero,
    // the reader stops on its ok() checks.
    cut.sputn(buffer.data(), static_cast<std::streamsize>(buffer.size() / 2));
    save(folder, "graph_cut", mode::no_exceptions, cut);
  }
  // Released only here, since every seed above is written from this one graph.
  release(root);
  return 0;
}
