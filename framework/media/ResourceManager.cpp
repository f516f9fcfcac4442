#include "framework/media/ResourceManager.h"

namespace Gleam {

ResourceManager::ResourceManager(GleamAppBase* application) : app(application) {}

ResourceManager::~ResourceManager() = default;

}  // namespace Gleam
