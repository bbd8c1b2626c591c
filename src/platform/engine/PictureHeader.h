#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// Largest picture side accepted, in pixels: bigger ones are refused before decoding.
inline constexpr int kMaxPictureSide = 4096;

/// Width and height from the header of PNG or JPEG bytes. False when the bytes are neither, are cut
/// short, or give a zero size.
bool ReadPictureSize(const std::vector<std::uint8_t>& data, int& width, int& height, std::string& format);

}  // namespace engine
