#include "Gui/screens/CampaignBackgrounds.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "Gui/scene/ObjImageUtils.h"
#include "platform/ThreadInfo.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/a3d/Animation.h"
#include "src/varok/gleam/a3d/AnimationIo.h"
#include "src/varok/gleam/gui/Skin.h"

namespace varok::game::gui {

namespace {

// The jobs' threads outlive the map that started them; the program joins them before its skin
// goes, and the process before its locks go, which is why all live in one object, the locks
// first. A job marks itself finished as its last step, and the next job started lets go of the
// finished ones. A job never drops the last reference to a map's backgrounds: their pictures
// belong to the main thread's display, so the job leaves its reference here and the main thread
// lets go of it at the next start, wait or join.
struct Backgrounds {
  struct Job {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  // Held for a whole load, so loads never overlap.
  std::mutex load_lock;
  // Held only to publish or copy a finished view, so drawing never waits for a load.
  std::mutex view_lock;
  std::mutex jobs_lock;
  std::condition_variable job_finished;
  std::vector<Job> jobs;
  std::vector<std::shared_ptr<CampaignBackgrounds>> left_by_jobs;
  ~Backgrounds() { join(); }
  void join() {
    std::vector<Job> running;
    {
      std::lock_guard guard(jobs_lock);
      running.swap(jobs);
    }
    for (Job& job : running) job.thread.join();
    take_left_by_jobs();
  }
  // On the main thread: the references the jobs left, released by the caller outside the lock.
  std::vector<std::shared_ptr<CampaignBackgrounds>> take_left_by_jobs() {
    std::vector<std::shared_ptr<CampaignBackgrounds>> taken;
    std::lock_guard guard(jobs_lock);
    taken.swap(left_by_jobs);
    return taken;
  }
  // Called with jobs_lock held.
  void reap_finished() {
    auto first_finished = std::stable_partition(jobs.begin(), jobs.end(), [](const Job& job) { return !*job.finished; });
    for (auto it = first_finished; it != jobs.end(); ++it) it->thread.join();
    jobs.erase(first_finished, jobs.end());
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

// Both loads read the published view freely under the load lock, as only a load changes it; they
// load into locals and publish name and result together, so a copy never pairs a new name with
// an old picture.
void CampaignBackgrounds::update_background_image(const ChapterBackground& chapter) {
  Backgrounds& shared = backgrounds();
  std::lock_guard guard(shared.load_lock);
  const std::string& name = chapter.picture;
  if (name == m_state.picture_name) return;
  std::shared_ptr<Gleam::Image> picture = name.empty() || !m_load_picture ? nullptr : m_load_picture(name);
  if (!name.empty() && !picture) expect_failed("background_name.empty() || m_background_image");
  std::lock_guard publish(shared.view_lock);
  m_state.picture_name = name;
  m_state.picture = std::move(picture);
}

void CampaignBackgrounds::update_background_a3d(const ChapterBackground& chapter) {
  Backgrounds& shared = backgrounds();
  std::lock_guard guard(shared.load_lock);
  const std::string& path = chapter.animation;
  if (path == m_state.animation_path) return;
  std::shared_ptr<gleam::a3d::Animation> animation = path.empty() || !m_load_animation ? nullptr : m_load_animation(path);
  if (!path.empty() && !animation) expect_failed("background_a3d_path.empty() || animation");
  std::lock_guard publish(shared.view_lock);
  m_state.animation_path = path;
  m_state.animation = std::move(animation);
}

CampaignBackgrounds::View CampaignBackgrounds::view() const {
  std::lock_guard guard(backgrounds().view_lock);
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
  auto finished = std::make_shared<std::atomic<bool>>(false);
  Backgrounds& shared = backgrounds();
  std::thread job([weak, chapter, finished, &shared] {
    platform::set_current_thread_priority(platform::ThreadPriority::BelowNormal);
    std::shared_ptr<CampaignBackgrounds> map = weak.lock();
    if (map) map->update_background_image(chapter);
    // Only this job still holding them: the map has left meanwhile, and nobody would see the
    // animation.
    if (map && map.use_count() > 1) map->update_background_a3d(chapter);
    std::lock_guard guard(shared.jobs_lock);
    if (map) shared.left_by_jobs.push_back(std::move(map));
    *finished = true;
    shared.job_finished.notify_all();
  });
  {
    std::lock_guard guard(shared.jobs_lock);
    shared.reap_finished();
    shared.jobs.push_back({std::move(job), std::move(finished)});
  }
  shared.take_left_by_jobs();
}

void join_backgrounds_jobs() { backgrounds().join(); }

void wait_backgrounds_jobs_finished() {
  Backgrounds& shared = backgrounds();
  std::unique_lock guard(shared.jobs_lock);
  shared.job_finished.wait(guard, [&shared] {
    return std::all_of(shared.jobs.begin(), shared.jobs.end(), [](const Backgrounds::Job& job) { return job.finished->load(); });
  });
  guard.unlock();
  shared.take_left_by_jobs();
}

size_t backgrounds_job_threads() {
  Backgrounds& shared = backgrounds();
  std::lock_guard guard(shared.jobs_lock);
  return shared.jobs.size();
}

}  // namespace varok::game::gui
