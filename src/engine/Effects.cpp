/*
 * Keeps short-lived particles, skid marks and a camera orbit as plain state, and turns them into
 * draws. Bursts and the moving wheels put particles in one capped pool; Step moves and ages them,
 * then lays dust and marks from the wheels; Emit only reads that state, so drawing does not
 * advance it. Particles leave once their life is spent, while skid marks stay stored, invisible
 * when faded, until newer ones overwrite them or Clear drops them.
 */
#include "engine/Effects.hpp"

#include <algorithm>
#include <cmath>

namespace bp {
namespace {

constexpr float kGravity = 9.81f;
constexpr float kSkidLife = 25;       // seconds a mark stays, fading at the end
constexpr float kSkidStep = 0.45f;    // metres between marks of one wheel

const Color kConfetti[] = {{0.95f, 0.2f, 0.2f, 1}, {0.2f, 0.55f, 0.95f, 1}, {1, 0.85f, 0.1f, 1},
                           {0.25f, 0.85f, 0.35f, 1}, {0.9f, 0.3f, 0.85f, 1}, {1, 1, 1, 1}};
const Color kSparks[] = {{1, 0.8f, 0.3f, 1}, {1, 0.4f, 0.2f, 1}, {0.5f, 0.8f, 1, 1},
                         {0.8f, 1, 0.5f, 1}};

}  // namespace

float Effects::Uniform() {
  // xorshift32: our own sequence, never the game's.
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  // The top 24 bits over 2^24 fit a float exactly, so the result reaches 0 but stays below 1,
  // which keeps scaled table indexes in range.
  return (seed_ >> 8) * (1.0f / 16777216.0f);
}

void Effects::Spawn(const Particle& p) {
  if (particles_.size() >= kMaxParticles) {
    // The oldest goes: a long celebration never grows without bound.
    auto oldest = std::max_element(particles_.begin(), particles_.end(),
                                   [](const Particle& a, const Particle& b) {
                                     // Compares the share of life used, not seconds: dust aged 1
                                     // of 1.2 s (0.83) goes before confetti aged 2 of 4 s (0.5).
                                     return a.age / a.life < b.age / b.life;
                                   });
    *oldest = p;
    return;
  }
  particles_.push_back(p);
}

void Effects::Burst(Kind kind, Vec3 at, int count, Color tint) {
  for (int i = 0; i < count; ++i) {
    Particle p;
    p.kind = kind;
    p.position = at;
    float a = Uniform() * 2 * kPi, r = Uniform();
    Vec3 out{std::cos(a) * r, 0, std::sin(a) * r};
    switch (kind) {
      case Kind::Confetti:
        p.velocity = out * 5.0f + Vec3{0, 7 + Uniform() * 6, 0};
        p.life = 3.5f + Uniform() * 2;
        p.size = 0.22f;
        p.color = kConfetti[static_cast<int>(Uniform() * 6) % 6];
        // Without the small y offset, three draws of exactly 0.5 would hand Normalize a zero
        // vector.
        p.axis = Normalize(Vec3{Uniform() - 0.5f, Uniform() - 0.5f, Uniform() - 0.5f} +
                           Vec3{0, 0.01f, 0});
        p.spin = 4 + Uniform() * 8;
        break;
      case Kind::Sparks: {
        // A shell bursting high above: sparks out in every direction.
        float up = Uniform() * 2 - 1;
        // An even height and the matching circle radius give a unit direction spread evenly over
        // the sphere: up 0.6 gives flat 0.8.
        float flat = std::sqrt(std::max(0.0f, 1 - up * up));
        p.velocity = Vec3{std::cos(a) * flat, up, std::sin(a) * flat} * (7 + Uniform() * 3);
        p.life = 1.2f + Uniform() * 0.8f;
        p.size = 0.3f;
        p.color = kSparks[static_cast<int>(Uniform() * 4) % 4];
        break;
      }
      case Kind::Splash:
        p.velocity = out * 4.0f + Vec3{0, 4 + Uniform() * 4, 0};
        p.life = 0.9f + Uniform() * 0.5f;
        p.size = 0.25f + Uniform() * 0.2f;
        p.color = Color{0.8f, 0.9f, 1, 0.85f};
        break;
      case Kind::Dust:
        p.velocity = out * 1.2f + Vec3{0, 1 + Uniform(), 0};
        p.life = 1.2f + Uniform() * 0.8f;
        p.size = 0.4f + Uniform() * 0.3f;
        p.color = tint;
        p.color.a = 0.55f;
        break;
    }
    Spawn(p);
  }
}

// A call during an orbit starts it over: the time returns to 0, so the camera eases in again.
void Effects::Orbit(Vec3 centre, float seconds) {
  orbitCentre_ = centre;
  orbitLeft_ = seconds;
  orbitTime_ = 0;
}

void Effects::Step(float scaled, float unscaled, const Wheels& wheels) {
  for (Particle& p : particles_) {
    float dt = p.kind == Kind::Splash ? unscaled : scaled;
    if (dt <= 0) continue;
    p.age += dt;
    float drag = p.kind == Kind::Confetti ? 2.2f : p.kind == Kind::Dust ? 1.5f : 0.3f;
    float fall = p.kind == Kind::Dust ? 0.1f : 1.0f;
    // Exponential drag keeps the slowing independent of frame length: two steps of 0.05 s damp as
    // much as one of 0.1 s.
    p.velocity = p.velocity * std::exp(-drag * dt) + Vec3{0, -kGravity * fall * dt, 0};
    // Confetti flutters down slowly once the throw is spent.
    if (p.kind == Kind::Confetti) p.velocity.y = std::max(p.velocity.y, -1.6f);
    p.position = p.position + p.velocity * dt;
    if (p.position.y < 0.02f) {
      p.position.y = 0.02f;
      // Landed particles lie still until their life ends; gravity pulls at them again each step
      // and is cancelled here.
      p.velocity = {};
    }
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Particle& p) { return p.age >= p.life; }),
                   particles_.end());
  const float dt = scaled;
  // Must follow the particle loop: on a frozen clock splashes still move, while marks, orbit and
  // spray wait.
  if (dt <= 0) return;
  for (Skid& s : skids_) s.age += dt;
  if (orbitLeft_ > 0) {
    orbitLeft_ -= dt;
    orbitTime_ += dt;
  }

  if (!wheels.present || wheels.held) {
    // Forgetting the old contacts means the next active step only records new ones, so no mark is
    // measured from where the wheels were before.
    lastMark_.clear();
    return;
  }
  float speed = std::fabs(wheels.speedKmh);
  // Dust or snow thrown up behind the driven wheels, more the faster they turn.
  if (speed > 12 && !wheels.contacts.empty()) {
    // Fractions of a puff carry over between frames, so the rate holds at any frame length. At 60
    // km/h or more it is 36 a second: a 1/60 s step adds 0.6, and the second step reaches 1.2,
    // throws one and keeps 0.2.
    sprayDebt_ += dt * std::min(speed, 60.0f) * 0.6f;
    while (sprayDebt_ >= 1) {
      sprayDebt_ -= 1;
      size_t w = static_cast<size_t>(Uniform() * wheels.contacts.size()) % wheels.contacts.size();
      Particle p;
      p.kind = Kind::Dust;
      p.position = wheels.contacts[w] + Vec3{0, 0.15f, 0};
      // Dust flies against the travel, so it leaves forwards when the vehicle reverses.
      Vec3 back = wheels.forward * (wheels.speedKmh > 0 ? -1.0f : 1.0f);
      p.velocity = back * (1 + Uniform() * 2) + Vec3{Uniform() - 0.5f, 0.8f + Uniform(), Uniform() - 0.5f};
      p.life = 0.8f + Uniform() * 0.6f;
      p.size = 0.35f + Uniform() * 0.3f;
      p.color = wheels.ground;
      p.color.a = 0.5f;
      Spawn(p);
    }
  }
  // Skid marks while braking hard at speed: one dark patch every half metre a wheel travels.
  bool skidding = wheels.brake > 0.6f && speed > 15;
  // Until a skid begins the reference points follow the wheels, so the first mark comes one
  // spacing into it. The size check also keeps lastMark_[i] in range below.
  if (lastMark_.size() != wheels.contacts.size() || !skidding) {
    lastMark_ = wheels.contacts;
    return;
  }
  for (size_t i = 0; i < wheels.contacts.size(); ++i) {
    Vec3 at = wheels.contacts[i];
    // At 18 km/h and 60 frames a second a wheel moves 0.083 m a step, so the sixth step (0.5 m)
    // leaves a mark.
    if (Distance(at, lastMark_[i]) < kSkidStep) continue;
    Skid s;
    s.position = at;
    s.yaw = std::atan2(wheels.forward.x, wheels.forward.z) * kRadToDeg;
    if (skids_.size() < kMaxSkids) {
      skids_.push_back(s);
    } else {
      // Marks were appended in order, so once full, slot 0 is the oldest and the index walks round
      // from there.
      skids_[nextSkid_] = s;
      nextSkid_ = (nextSkid_ + 1) % kMaxSkids;
    }
    lastMark_[i] = at;
  }
}

void Effects::Emit(RenderView& view) const {
  for (const Particle& p : particles_) {
    DrawItem& d = view.draws.emplace_back();
    float t = p.age / p.life;
    d.color = p.color;
    d.castsShadow = false;
    switch (p.kind) {
      case Kind::Confetti:
        d.mesh = MeshKind::Box;
        d.shader = ShaderKind::Lit;
        d.world = Mat4::TRS(p.position, Quat::AxisAngle(p.axis, p.spin * p.age),
                            {p.size, 0.02f, p.size * 0.6f});
        break;
      case Kind::Sparks:
        d.mesh = MeshKind::Box;
        d.shader = ShaderKind::Unlit;
        d.world = Mat4::TRS(p.position, Quat{}, Vec3{1, 1, 1} * (p.size * (1 - t * 0.7f)));
        break;
      case Kind::Splash:
      case Kind::Dust:
        // A puff that grows and fades.
        d.mesh = MeshKind::Sphere;
        d.shader = ShaderKind::Transparent;
        d.color.a = p.color.a * (1 - t);
        d.world = Mat4::TRS(p.position, Quat{}, Vec3{1, 1, 1} * (p.size * (1 + t * 1.5f)));
        break;
    }
  }
  for (const Skid& s : skids_) {
    // Full strength up to 20 s, then a straight fade to nothing at 25 s; an age of 22.5 s gives
    // 0.5.
    float fade = std::clamp((kSkidLife - s.age) / 5, 0.0f, 1.0f);
    if (fade <= 0) continue;
    DrawItem& d = view.draws.emplace_back();
    d.mesh = MeshKind::Plane;
    d.shader = ShaderKind::Transparent;
    d.color = {0.04f, 0.04f, 0.04f, 0.55f * fade};
    d.castsShadow = false;
    d.world = Mat4::TRS(s.position + Vec3{0, 0.025f, 0}, Quat::Euler({0, s.yaw, 0}),
                        {0.32f, 1, kSkidStep + 0.1f});
  }
  if (orbitLeft_ > 0 && view.hasCamera) {
    // Round the finish at a slow walk, easing in from where the camera was.
    Vec3 from = view.camera.position - orbitCentre_;
    // The angle is measured from the view's own camera, so the circle begins on the side it
    // already looks from.
    float start = std::atan2(from.x, from.z);
    float a = start + orbitTime_ * 0.45f;
    // Halfway to the ring at 0.6 s, fully on it from 1.2 s.
    float ease = std::clamp(orbitTime_ / 1.2f, 0.0f, 1.0f);
    Vec3 ring = orbitCentre_ + Vec3{std::sin(a) * 16, 7, std::cos(a) * 16};
    Vec3 eye = view.camera.position + (ring - view.camera.position) * ease;
    Vec3 look = Normalize(orbitCentre_ + Vec3{0, 1.5f, 0} - eye);
    float yaw = std::atan2(look.x, look.z) * kRadToDeg;
    // Rounding can push look.y just past 1, where asin gives NaN, hence the clamp.
    float pitch = -std::asin(std::clamp(look.y, -1.0f, 1.0f)) * kRadToDeg;
    view.camera.position = eye;
    view.camera.rotation = Quat::Euler({pitch, yaw, 0});
  }
}

void Effects::Clear() {
  particles_.clear();
  skids_.clear();
  // Left at its old value, the index would make the refilled ring overwrite from the middle
  // instead of its oldest mark.
  nextSkid_ = 0;
  lastMark_.clear();
  orbitLeft_ = 0;
  sprayDebt_ = 0;
}

}  // namespace bp
