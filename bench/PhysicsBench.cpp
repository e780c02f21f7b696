// Cost of the physics step in a level-sized scene: one bus driving circles on a road among
// 200 static boxes.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/Vehicle.hpp"

namespace bp {
namespace {

struct Scene {
  PhysicsWorld world;
  std::unique_ptr<Vehicle> bus;

  Scene() {
    BodySettings road;
    road.shapes[0].kind = ShapeKind::Plane;
    road.friction = 1;
    world.AddBody(road);
    // A grid of boxes 8 m apart, leaving a clearing for the bus's circle around (15, 0).
    int placed = 0;
    for (int i = 0; placed < 200; ++i) {
      Vec3 p{-80 + float(i % 24) * 8, 1, -60 + float(i / 24) * 8};
      if (Distance(p, {15, 1, 0}) < 24) continue;
      BodySettings box;
      box.shapes[0].halfExtents = {1, 1, 1};
      box.position = p;
      box.userId = uint64_t(100 + placed++);
      world.AddBody(box);
    }
    bus = std::make_unique<Vehicle>(world, *VehicleSettings::FromPreset("CityBus"), Vec3{}, Quat{},
                                    2);
  }

  void Step() {
    bus->SetInput(bus->SpeedKmh() < 20 ? 0.6f : 0.0f, 0.6f, 0);
    world.Step();
    benchmark::DoNotOptimize(world.TakeBegins());
  }
};

void BM_PhysicsStepBusAnd200Boxes(benchmark::State& state) {
  Scene scene;
  for (int i = 0; i < 600; ++i) scene.Step();  // up to speed and turning
  for (auto _ : state) scene.Step();
  state.SetLabel("one step of 1/60 s");
}
BENCHMARK(BM_PhysicsStepBusAnd200Boxes);

void BM_TenThousandStepsBusAnd200Boxes(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<Scene>();
    state.ResumeTiming();
    for (int i = 0; i < 10000; ++i) scene->Step();
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
  state.SetLabel("10,000 steps (166 s of play)");
}
BENCHMARK(BM_TenThousandStepsBusAnd200Boxes)->Unit(benchmark::kMillisecond);

void BM_BuildScene(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(std::make_unique<Scene>());
  state.SetLabel("road, 200 boxes and a bus, made and destroyed");
}
BENCHMARK(BM_BuildScene)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bp
