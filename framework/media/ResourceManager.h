#pragma once
// Loads the resources that the manifest names (images, fonts, sounds) by group. The application
// layer replaces the application's manager with its own in its constructor.

namespace Gleam {

class GleamAppBase;

class ResourceManager {
 public:
  explicit ResourceManager(GleamAppBase* application);
  ResourceManager(const ResourceManager&) = delete;
  ResourceManager& operator=(const ResourceManager&) = delete;
  virtual ~ResourceManager();

  GleamAppBase* app;
};

}  // namespace Gleam
