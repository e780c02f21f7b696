#include "frontend/audio/VehicleVoices.hpp"

#include <algorithm>
#include <cmath>

namespace bp {

namespace {
// Keys of the vehicle's own voices; scene loops use object handles, which never set the top bit.
constexpr uint64_t kKeyBase = uint64_t(1) << 63;
enum Voice : uint64_t { kHorn = 100, kBeeper, kIndicator, kScrub, kSqueal };

constexpr float kRearOffset = 5;  // metres from the centre to the beeper at the back
}  // namespace

const std::vector<VehicleVoices::Layer>& VehicleVoices::Layers() {
  static const std::vector<Layer> layers = {
      {"engine_idle", 600, 0},       {"engine_low_on", 1000, 1},   {"engine_mid_on", 1500, 1},
      {"engine_high_on", 2100, 1},   {"engine_low_off", 1000, -1}, {"engine_mid_off", 1500, -1},
      {"engine_high_off", 2100, -1},
  };
  return layers;
}

// Equal-power cross-fades: between the two recorded speeds either side of `rpm`, and between
// the pulling and the overrun loop of each by the load.
void VehicleVoices::LayerGains(float rpm, float load, std::vector<float>& gains) {
  static const float points[] = {600, 1000, 1500, 2100};
  const auto& layers = Layers();
  gains.assign(layers.size(), 0.0f);
  float r = std::clamp(rpm, points[0], points[3]);
  int i = 0;
  while (i < 2 && r > points[i + 1]) ++i;
  float t = (r - points[i]) / (points[i + 1] - points[i]);
  float weight[4] = {0, 0, 0, 0};
  weight[i] = std::cos(t * 1.5707963f);
  weight[i + 1] = std::sin(t * 1.5707963f);
  float pull = std::clamp((load + 1) * 0.5f, 0.0f, 1.0f);
  for (size_t k = 0; k < layers.size(); ++k) {
    int p = static_cast<int>(std::find(points, points + 4, layers[k].rpm) - points);
    float w = weight[p];
    if (layers[k].load > 0) w *= std::sqrt(pull);
    if (layers[k].load < 0) w *= std::sqrt(1 - pull);
    gains[k] = w;
  }
}

std::vector<VehicleVoices::Shot> VehicleVoices::TakeShots() {
  std::vector<Shot> out;
  out.swap(shots_);
  return out;
}

void VehicleVoices::Update(const DrivenVehicle& v, float dt) {
  loops_.clear();
  if (!v.present) {
    if (present_) *this = VehicleVoices{};
    return;
  }
  bool appeared = !present_;
  present_ = true;
  sinceGear_ += dt;
  drive_.Update(v.held ? 0.0f : v.speedKmh, v.held ? 0.0f : v.throttle, v.reverse, dt);
  if (appeared) {  // it comes in the gear it is in, already running
    lastPosition_ = v.position;
    reverse_ = v.reverse;
    parked_ = std::fabs(v.speedKmh) < 0.5f;
    drive_.TakeShift();
  }
  Engine(v);
  Brakes(v, dt);
  Signals(v, dt);
  Tyres(v, dt);
  lastPosition_ = v.position;
  reverse_ = v.reverse;
}

void VehicleVoices::Engine(const DrivenVehicle& v) {
  float rpm = drive_.Rpm();
  LayerGains(rpm, drive_.Load(), gains_);
  float loud = 0.75f + 0.25f * std::max(0.0f, drive_.Load());
  const auto& layers = Layers();
  for (size_t k = 0; k < layers.size(); ++k) {
    if (gains_[k] < 0.01f) continue;
    float pitch = std::clamp(rpm / layers[k].rpm, 0.5f, 2.0f);
    loops_.push_back({kKeyBase + k, layers[k].clip, gains_[k] * loud, pitch, v.position});
  }
  // A quick run of downshifts under braking is one clunk, not a rattle.
  bool shifted = drive_.TakeShift() || v.reverse != reverse_;
  if (shifted && sinceGear_ > 0.8f) {
    shots_.push_back({"gear", 0.5f, 1.0f, v.position});
    sinceGear_ = 0;
  }
}

void VehicleVoices::Brakes(const DrivenVehicle& v, float dt) {
  float speed = std::fabs(v.speedKmh);
  float drive = v.reverse ? -v.throttle : v.throttle;
  bool braking = !v.held && (v.brake > 0.1f || (drive < -0.1f && speed > 1));
  if (braking) {
    braking_ += dt;
  } else if (braking_ > 0) {
    // The air rushes out of the brake chambers as the pedal comes up.
    if (braking_ > 0.3f)
      shots_.push_back({"airbrake_release", 0.45f + 0.4f * std::min(1.0f, braking_ / 2), 1.0f,
                        v.position});
    braking_ = 0;
  }
  // The parking brake goes on after a few seconds standing still, or when the game holds the
  // vehicle; it comes off as the driver pulls away.
  bool still = v.held || (speed < 0.5f && std::fabs(v.throttle) < 0.05f && v.brake < 0.05f);
  standing_ = still ? standing_ + dt : 0;
  if (!parked_ && (standing_ > 2.0f || (v.held && standing_ > 0.3f))) {
    parked_ = true;
    shots_.push_back({"parkbrake_on", 0.6f, 1.0f, v.position});
  } else if (parked_ && !v.held && (std::fabs(v.throttle) > 0.1f || speed > 2)) {
    parked_ = false;
    shots_.push_back({"parkbrake_off", 0.55f, 1.0f, v.position});
  }
}

void VehicleVoices::Signals(const DrivenVehicle& v, float dt) {
  Vec3 rear = v.position - v.rotation.Forward() * kRearOffset;
  if (v.reverse && !v.held) loops_.push_back({kKeyBase + kBeeper, "beeper", 0.55f, 1.0f, rear});
  if (v.horn) loops_.push_back({kKeyBase + kHorn, "horn", 0.9f, 1.0f, v.position});
  // A driver signals a tight turn at low speed; the stalk cancels as the wheel comes back.
  float lock = std::fabs(v.steerAngle) / std::max(v.maxSteerAngle, 1.0f);
  float speed = std::fabs(v.speedKmh);
  if (!indicating_ && lock > 0.45f && speed < 30 && !v.held) {
    indicating_ = true;
    indicatorOn_ = 0;
  } else if (indicating_ && (lock < 0.15f || v.held) && indicatorOn_ > 1.4f) {
    indicating_ = false;
  }
  if (indicating_) {
    indicatorOn_ += dt;
    loops_.push_back({kKeyBase + kIndicator, "indicator", 0.4f, 1.0f, v.position});
  }
}

void VehicleVoices::Tyres(const DrivenVehicle& v, float dt) {
  if (dt <= 0) return;
  Vec3 velocity = (v.position - lastPosition_) * (1 / dt);
  float side = std::fabs(Dot(velocity, v.rotation.Right()));
  if (side > 40) side = 0;  // a teleport, not a slide
  lateral_ += (side - lateral_) * std::min(1.0f, dt * 8);
  float speed = std::fabs(v.speedKmh);
  float lock = std::fabs(v.steerAngle) / std::max(v.maxSteerAngle, 1.0f);
  // Scrub: the tyres dragged round on full lock at walking pace.
  float scrub = std::clamp((lock - 0.55f) / 0.45f, 0.0f, 1.0f) * std::clamp(speed / 4, 0.0f, 1.0f) *
                std::clamp((30 - speed) / 15, 0.0f, 1.0f);
  if (scrub > 0.01f && !v.held)
    loops_.push_back({kKeyBase + kScrub, "tyre_scrub", 0.6f * scrub, 0.8f + speed / 60, v.position});
  // Squeal: the vehicle sliding sideways.
  float squeal = std::clamp((lateral_ - 1.5f) / 3, 0.0f, 1.0f);
  if (squeal > 0.01f && !v.held)
    loops_.push_back({kKeyBase + kSqueal, "tyre_squeal", 0.75f * squeal, 0.9f + 0.2f * squeal, v.position});
}

}  // namespace bp
