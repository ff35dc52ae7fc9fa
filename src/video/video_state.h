#pragma once
#include <array>
#include <cstdint>

namespace tarvo::video {

constexpr int kScreenWidth = 224;
constexpr int kScreenHeight = 144;

// 224 x 144 host pixels (0x00RRGGBB), rows stored one after another.
using FrameBuffer = std::array<std::uint32_t, kScreenWidth * kScreenHeight>;

// Tile caches, palettes, render mode, machine model and layer switches.
struct VideoState {
  FrameBuffer frame{};  // FrameBuffer
  bool monoModel = false;  // MonoModel: the emulated console is the mono model
};

}  // namespace tarvo::video
