#include "mavlink/tuning.hpp"

#include <cmath>

namespace tesmir_mavlink::tuning {

namespace {

constexpr double DEG_PER_RAD = 57.29577951308232;
constexpr std::uint64_t FRESH_ATTITUDE_US = 300'000;
constexpr std::uint64_t FRESH_TARGET_US = 300'000;
// An axis with PID_TUNING this recent takes no attitude-target samples.
constexpr std::uint64_t PID_TUNING_HOLDS_US = 1'000'000;
// Below this the measured rate says too little to tell rad/s from degrees.
constexpr float UNIT_CHECK_MIN_RATE = 0.1f;

// Age of a time stamp; one from the future counts as just now.
std::uint64_t age(std::uint64_t now, std::uint64_t then) { return now > then ? now - then : 0; }

}  // namespace

void Feed::add(Sample sample) {
  if (samples.size() >= CAPACITY) samples.pop_front();
  samples.push_back(std::move(sample));
}

void Feed::take(const decode::Message& message, std::uint64_t now_us) {
  if (const auto* pid = std::get_if<decode::PidTuning>(&message)) {
    if (pid->axis < 1 || pid->axis > 3) return;  // not a rotation axis
    const std::size_t axis = pid->axis - 1;
    last_pid_tuning[axis] = now_us;
    if (last_attitude && age(now_us, *last_attitude) <= FRESH_ATTITUDE_US) {
      const double r = measured[axis];
      if (std::fabs(r) >= UNIT_CHECK_MIN_RATE) {
        // Achieved lies closer to the measured rate in degrees than in rad/s.
        const double a = pid->achieved;
        in_degrees[axis] = std::fabs(a - r) > std::fabs(a - 57.29578 * r);
      }
    }
    const double scale = in_degrees[axis] ? 1.0 : DEG_PER_RAD;
    add(Sample{Terms{pid->P, pid->I, pid->D, pid->FF}, now_us, pid->desired * scale, pid->achieved * scale,
               PID_TUNING, static_cast<std::uint8_t>(axis)});
    return;
  }
  if (const auto* t = std::get_if<decode::AttitudeTarget>(&message)) {
    Target next{now_us, {}, {t->body_roll_rate, t->body_pitch_rate, t->body_yaw_rate}};
    for (std::size_t axis = 0; axis < 3; ++axis)
      next.usable[axis] = !(t->type_mask & (1u << axis)) && std::isfinite(next.rate[axis]);
    target = next;
    return;
  }
  if (const auto* att = std::get_if<decode::Attitude>(&message)) {
    last_attitude = now_us;
    measured = {att->rollspeed, att->pitchspeed, att->yawspeed};
    if (!target || age(now_us, target->time) > FRESH_TARGET_US) return;
    for (std::size_t axis = 0; axis < 3; ++axis) {
      const auto& pid = last_pid_tuning[axis];
      if (pid && age(now_us, *pid) <= PID_TUNING_HOLDS_US) continue;
      if (!target->usable[axis] || !std::isfinite(measured[axis])) continue;
      add(Sample{std::nullopt, now_us, target->rate[axis] * DEG_PER_RAD, measured[axis] * DEG_PER_RAD,
                 ATTITUDE_TARGET, static_cast<std::uint8_t>(axis)});
    }
  }
}

}  // namespace tesmir_mavlink::tuning
