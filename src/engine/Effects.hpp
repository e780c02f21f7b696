// What a player sees happen that changes nothing in the game: particles (confetti and sparks at
// the finish, a splash, dust or snow behind the wheels), skid marks and the finish's camera move.
// Scripts ask for them through their Behaviour; the view builder steps them on the game's scaled
// clock (they stand still while it is frozen) and turns them into draws. Headless runs never
// build a view, so effects cost them nothing and cannot change a run. Own random numbers, so the
// game's random sequence is never touched.
//
//   Burst(kind, at, count)  particles thrown from a point
//   Orbit(centre, seconds)  the camera circles a point (the finish cue)
//   Step(dt, unscaled, vehicle)  ages what is there, sprays and marks behind the wheels
//   Emit(view)              the draws, and the camera while it orbits
//   Clear()                 a scene change leaves nothing behind
#pragma once

#include <cstdint>
#include <vector>

#include "engine/RenderView.hpp"

namespace bp {

class Effects {
 public:
  enum class Kind { Confetti, Sparks, Splash, Dust };

  void Burst(Kind kind, Vec3 at, int count, Color tint = {});
  void Orbit(Vec3 centre, float seconds);

  // The driven vehicle as the effects see it this frame.
  struct Wheels {
    bool present = false;
    float speedKmh = 0;
    float brake = 0;                 // 0..1
    bool held = false;               // frozen in the finish zone
    std::vector<Vec3> contacts;      // where each wheel touches the ground
    Vec3 forward{0, 0, 1};
    Color ground{0.6f, 0.5f, 0.4f, 1};  // what the wheels throw up (dust, snow)
  };
  // dt on the game's scaled clock; a splash plays out on `unscaled` seconds, since touching
  // water stops the game at once behind the fail panel.
  void Step(float dt, float unscaled, const Wheels& wheels);
  void Emit(RenderView& view) const;
  void Clear();

  size_t Particles() const { return particles_.size(); }
  size_t SkidMarks() const { return skids_.size(); }
  bool Orbiting() const { return orbitLeft_ > 0; }

  static constexpr size_t kMaxParticles = 600;
  static constexpr size_t kMaxSkids = 400;

 private:
  struct Particle {
    Vec3 position, velocity;
    float age = 0, life = 1, size = 0.2f;
    Color color;
    Kind kind = Kind::Confetti;
    Vec3 axis{0, 1, 0};
    float spin = 0;
  };
  struct Skid {
    Vec3 position;
    float yaw = 0, age = 0;
  };
  float Uniform();  // 0..1
  void Spawn(const Particle& p);

  std::vector<Particle> particles_;
  std::vector<Skid> skids_;
  size_t nextSkid_ = 0;
  std::vector<Vec3> lastMark_;       // where each wheel last left a mark
  uint32_t seed_ = 0x2545F491u;
  Vec3 orbitCentre_;
  float orbitLeft_ = 0, orbitTime_ = 0;
  float sprayDebt_ = 0;
};

}  // namespace bp
