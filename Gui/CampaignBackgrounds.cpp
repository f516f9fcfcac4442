/*
 * Loads the picture and the animation behind a campaign chapter on a thread of its own and hands
 * them out as a snapshot. start_backgrounds_job starts a thread that runs update_background_image
 * and then update_background_a3d on one CampaignBackgrounds, and view copies the state they
 * filled. One lock, shared by all instances, guards that state; a second guards the list of
 * threads, which join_backgrounds_jobs and the end of the process wait for.
 */
#include "Gui/CampaignBackgrounds.h"

#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "Gui/ObjImageUtils.h"
#include "platform/ThreadInfo.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/a3d/Animation.h"
#include "src/varok/gleam/a3d/AnimationIo.h"
#include "src/varok/gleam/gui/Skin.h"

namespace varok::game::gui {

namespace {

// The jobs' threads outlive the map that started them; the process joins them before its lock
// goes, which is why both live in one object, the lock first.
struct Backgrounds {
  std::mutex lock;
  std::mutex jobs_lock;
  std::vector<std::thread> jobs;
  ~Backgrounds() { join(); }
  void join() {
    std::vector<std::thread> running;
    {
      std::lock_guard guard(jobs_lock);
      // Emptying the list first leaves jobs_lock free during the joins, so a new job can still be
      // added; it is left for the next join.
      running.swap(jobs);
    }
    for (std::thread& job : running) job.join();
  }
};

Backgrounds& backgrounds() {
  static Backgrounds shared;
  return shared;
}

}  // namespace

CampaignBackgrounds::CampaignBackgrounds(PictureLoader picture, AnimationLoader animation)
    : m_load_picture(std::move(picture)), m_load_animation(std::move(animation)) {}

CampaignBackgrounds::~CampaignBackgrounds() = default;

void CampaignBackgrounds::update_background_image(const ChapterBackground& chapter) {
  // Held through the load, so view waits for it and cannot see a new name beside the old picture.
  std::lock_guard guard(backgrounds().lock);
  const std::string& name = chapter.picture;
  if (name == m_state.picture_name) return;
  // Noted before the load, so a name that failed is not tried again by the next call with it. An
  // empty name drops the picture and loads nothing.
  m_state.picture_name = name;
  m_state.picture = name.empty() || !m_load_picture ? nullptr : m_load_picture(name);
  if (!name.empty() && !m_state.picture) expect_failed("background_name.empty() || m_background_image");
}

void CampaignBackgrounds::update_background_a3d(const ChapterBackground& chapter) {
  std::lock_guard guard(backgrounds().lock);
  const std::string& path = chapter.animation;
  if (path == m_state.animation_path) return;
  m_state.animation_path = path;
  m_state.animation = path.empty() || !m_load_animation ? nullptr : m_load_animation(path);
  if (!path.empty() && !m_state.animation) expect_failed("background_a3d_path.empty() || animation");
}

CampaignBackgrounds::View CampaignBackgrounds::view() const {
  std::lock_guard guard(backgrounds().lock);
  return m_state;
}

std::shared_ptr<Gleam::Image> CampaignBackgrounds::load_picture(const std::string& name) {
  return gleam::skin().get_image_ptr(prefix_with_data_dir("Gui/backgrounds/" + name), true);
}

std::shared_ptr<gleam::a3d::Animation> CampaignBackgrounds::load_animation(const std::string& path) {
  return gleam::a3d::load_animation(path, 1);
}

void start_backgrounds_job(const std::shared_ptr<CampaignBackgrounds>& shown, const ChapterBackground& chapter) {
  std::weak_ptr<CampaignBackgrounds> weak = shown;
  // The chapter is copied because the caller's may be gone before the thread reads it.
  std::thread job([weak, chapter] {
    platform::set_current_thread_priority(platform::ThreadPriority::BelowNormal);
    // Held only while one load runs, so a map that leaves meanwhile is let go by the next step.
    if (std::shared_ptr<CampaignBackgrounds> map = weak.lock()) map->update_background_image(chapter);
    if (std::shared_ptr<CampaignBackgrounds> map = weak.lock()) map->update_background_a3d(chapter);
  });
  Backgrounds& shared = backgrounds();
  std::lock_guard guard(shared.jobs_lock);
  shared.jobs.push_back(std::move(job));
}

void join_backgrounds_jobs() { backgrounds().join(); }

}  // namespace varok::game::gui
