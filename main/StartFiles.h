#pragma once
// The small files the program reads before anything else: the publisher, the product's name
// and version, and the language. Paths are relative to the program's folder.
#include <string>

namespace varok::game {

// "Data/publisher.xml", attribute path/@folder, as written (the per-user folder keeps its case).
// Read once; read again while empty. Empty when the file is missing.
std::string publisher_folder();
// "data/properties.xml", app/@ProdName and app/@ProductVersion, read at each call. A missing
// file throws std::runtime_error "Cannot open data/properties.xml"; a missing key logs
// "EXPECT: xml_reader.exists(xml_key)" and gives an empty text.
std::string product_name();
std::string product_version();
// "Data/language_id.xml", language/@lang. Read once; read again while empty.
std::string language_id();
// Forgets what was read once (tests run the start-up in several folders).
void forget_start_files();

}  // namespace varok::game
