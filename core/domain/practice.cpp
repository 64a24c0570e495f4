#include "core/domain/practice.hpp"

#include <fmt/format.h>

namespace tesmir_core::domain::practice {

bool Measure::higher_is_better() const {
  return std::holds_alternative<measures::BatteryRemaining>(*this) ||
         std::holds_alternative<measures::LongestStay>(*this) || std::holds_alternative<measures::Coverage>(*this);
}

std::expected<std::vector<Exercise>, std::string> read_catalogue() {
  std::vector<Exercise> out;
  const auto texts = catalogue_texts();
  out.reserve(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    auto exercise = json::from_string<Exercise>(texts[i]);
    if (!exercise) return std::unexpected(fmt::format("exercise {}: {}", i + 1, exercise.error().text()));
    out.push_back(std::move(*exercise));
  }
  return out;
}

const Exercise* find_exercise(const std::vector<Exercise>& exercises, std::string_view id) {
  for (const auto& e : exercises)
    if (e.id == id) return &e;
  return nullptr;
}

std::string best_key(const Attempt& attempt) {
  return attempt.operatorId.value_or("") + "/" + attempt.exerciseId;
}

namespace {

bool better(const Best& candidate, const Best& stored, const std::optional<Measure>& measure) {
  if (candidate.passed != stored.passed) return candidate.passed;
  if (!stored.measure) return candidate.measure.has_value();
  if (!candidate.measure || !measure) return false;
  return measure->higher_is_better() ? *candidate.measure > *stored.measure : *candidate.measure < *stored.measure;
}

}  // namespace

void offer_best(std::map<std::string, Best>& bests, const Attempt& attempt, const std::vector<Exercise>& exercises) {
  if (attempt.state != AttemptState::Passed && attempt.state != AttemptState::Failed) return;
  const Exercise* exercise = find_exercise(exercises, attempt.exerciseId);
  if (!exercise) return;
  Best candidate{attempt.state == AttemptState::Passed, attempt.line.value_or(""), attempt.measure};
  auto [it, inserted] = bests.try_emplace(best_key(attempt), candidate);
  if (!inserted && better(candidate, it->second, exercise->measure)) it->second = std::move(candidate);
}

}  // namespace tesmir_core::domain::practice
