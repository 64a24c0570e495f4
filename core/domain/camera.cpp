#include "core/domain/camera.hpp"

namespace tesmir_core::domain::camera {

std::string CameraAction::label() const {
  if (const auto* z = std::get_if<ZoomStep>(this)) return z->steps < 0 ? "Zoom out" : "Zoom in";
  const auto& f = std::get<FocusStep>(*this);
  return f.steps < 0 ? "Focus nearer" : "Focus farther";
}

}  // namespace tesmir_core::domain::camera
