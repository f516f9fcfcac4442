#pragma once
// The campaign map's background: the current chapter's picture and 3D animation, brought in line
// with the chapter on the main thread when the map refreshes and on a job thread of its own when
// the campaign moves on (game action 67). Every load holds one process-wide lock for its whole
// run, so loads never overlap. A load works on locals and publishes its result under a second,
// short lock; the map draws from a copy taken under that one, so drawing never waits for a load.
//
// A job reaches the backgrounds through a weak reference: a map that leaves while a job still
// runs is not used after it is gone, and the job then has nothing to do. The chapter is read on
// the main thread when the job starts, as the player's progress belongs to that thread.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace Gleam {
class Image;
}

namespace varok::gleam::a3d {
class Animation;
}

namespace varok::game::gui {

// What a chapter shows behind its level buttons; both empty without a current chapter.
struct ChapterBackground {
  std::string picture;    // a name under "Gui/backgrounds/" of the data folder
  std::string animation;  // an .a3d path, empty for none
};

class CampaignBackgrounds {
 public:
  using PictureLoader = std::function<std::shared_ptr<Gleam::Image>(const std::string& name)>;
  using AnimationLoader = std::function<std::shared_ptr<gleam::a3d::Animation>(const std::string& path)>;

  // What the map draws, copied under the lock.
  struct View {
    std::shared_ptr<Gleam::Image> picture;
    std::string picture_name;
    std::shared_ptr<gleam::a3d::Animation> animation;
    std::string animation_path;
  };

  CampaignBackgrounds(PictureLoader picture, AnimationLoader animation);
  ~CampaignBackgrounds();

  // Nothing is loaded when the chapter still names what was loaded last; a picture that cannot be
  // had is reported once, as its name is remembered all the same.
  void update_background_image(const ChapterBackground& chapter);
  void update_background_a3d(const ChapterBackground& chapter);
  View view() const;

  // The picture loader of the game: through the language skin's cache when the picture is there,
  // otherwise read without being kept.
  static std::shared_ptr<Gleam::Image> load_picture(const std::string& name);
  static std::shared_ptr<gleam::a3d::Animation> load_animation(const std::string& path);

 private:
  PictureLoader m_load_picture;
  AnimationLoader m_load_animation;
  View m_state;
};

// Starts one job on a thread of its own, below normal priority, that brings both backgrounds in
// line one after the other (another job or the main thread may run between the two).
void start_backgrounds_job(const std::shared_ptr<CampaignBackgrounds>& backgrounds, const ChapterBackground& chapter);

// Waits for every job started so far; the process does so at exit.
void join_backgrounds_jobs();

// Waits until every job started so far has run to its end, without letting go of its thread.
void wait_backgrounds_jobs_finished();

// The job threads kept. Starting a job lets go of those whose job has ended, so finished threads
// do not pile up until exit.
size_t backgrounds_job_threads();

}  // namespace varok::game::gui
