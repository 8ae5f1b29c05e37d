#pragma once
// What the player chose in the window and the window keeps between runs: the scaling (the S key), in
// ri3plus/window.conf of the user's configuration folder ($XDG_CONFIG_HOME, ~/.config), one "name=value"
// line each.

#include <filesystem>
#include <optional>
#include <string_view>

#include "host/window_layout.hpp"

namespace ri3 {

// "crisp" or "fit"; nothing for any other word.
std::optional<Scaling> ScalingNamed(std::string_view name);
std::string_view ScalingName(Scaling scaling);

// The file of $HOME and $XDG_CONFIG_HOME; empty without a home to tell it from.
std::filesystem::path UserWindowChoicesFile();

// The scaling the file keeps; nothing when it is not there, cannot be read or names none.
std::optional<Scaling> ReadScalingChoice(const std::filesystem::path& file);
// Keeps `scaling` in the file, making its folder when it is not there; a failure is a "Cannot write file"
// error report naming the file and the reason.
void SaveScalingChoice(const std::filesystem::path& file, Scaling scaling);

}  // namespace ri3
