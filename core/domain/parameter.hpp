#pragma once
// A vehicle's parameters as the engine keeps them in its state and journal:
// one record per parameter, one per vehicle for where its download stands,
// and the saved sets and baselines people keep of the values.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/encoding/json.hpp"

namespace tesmir_core::domain::parameter {

namespace json = tesmir_core::encoding::json;

// How the autopilot stores one value: MAV_PARAM_TYPE 1 to 10, in that order.
enum class ParamKind : std::uint8_t { Uint8, Int8, Uint16, Int16, Uint32, Int32, Uint64, Int64, Real32, Real64 };

constexpr auto json_describe(const ParamKind*) {
  using K = ParamKind;
  using W = json::Word<K>;
  return json::enumeration<K>("ParamKind", {W{K::Uint8, "uint8"}, W{K::Int8, "int8"}, W{K::Uint16, "uint16"},
                                            W{K::Int16, "int16"}, W{K::Uint32, "uint32"}, W{K::Int32, "int32"},
                                            W{K::Uint64, "uint64"}, W{K::Int64, "int64"}, W{K::Real32, "real32"},
                                            W{K::Real64, "real64"}});
}

// Nothing when the value fits the kind; else why not, as a phrase that
// follows the parameter's name ("takes a whole number from 0 to 255").
std::optional<std::string> refuses(ParamKind kind, double value);

enum class TransferStatus : std::uint8_t {
  Unknown,  // nothing downloaded yet
  Downloading,
  Uploading,
  Synced,  // matches the vehicle as of its current boot
  Failed,  // the holder's detail says why
};

constexpr auto json_describe(const TransferStatus*) {
  using W = json::Word<TransferStatus>;
  return json::enumeration<TransferStatus>("TransferStatus", {
                                                                 W{TransferStatus::Unknown, "unknown"},
                                                                 W{TransferStatus::Downloading, "downloading"},
                                                                 W{TransferStatus::Uploading, "uploading"},
                                                                 W{TransferStatus::Synced, "synced"},
                                                                 W{TransferStatus::Failed, "failed"},
                                                             });
}

// How far a running transfer has come.
struct TransferProgress {
  std::uint32_t done = 0;
  std::optional<std::uint32_t> total;  // absent until the total is reported
  std::uint8_t attempt = 0;            // above 1 when the vehicle went quiet and it asked again
  std::uint64_t atUs = 0;              // when it last moved
  bool upload = false;                 // false: a download
  bool operator==(const TransferProgress&) const = default;
};

constexpr auto json_describe(const TransferProgress*) {
  using json::member;
  return json::record<TransferProgress>(
      "TransferProgress", member("done", &TransferProgress::done), member("total", &TransferProgress::total),
      member("attempt", &TransferProgress::attempt), member("atUs", &TransferProgress::atUs),
      member("upload", &TransferProgress::upload, json::defaulted));
}

// Where one vehicle's parameter set stands; the values are `Parameter`s.
struct ParameterSet {
  std::string vehicleId;
  TransferStatus status = TransferStatus::Unknown;
  std::optional<std::string> detail;  // why it failed, or another explanation
  std::uint32_t count = 0;            // how many parameters the vehicle has
  std::optional<std::uint64_t> bootInstantUs;  // the vehicle boot the set belongs to
  std::optional<std::uint64_t> syncedAtUs;     // when the set was last complete
  std::optional<TransferProgress> progress;    // while a transfer runs
  bool operator==(const ParameterSet&) const = default;
};

constexpr auto json_describe(const ParameterSet*) {
  using json::member;
  return json::record<ParameterSet>(
      "ParameterSet", member("vehicleId", &ParameterSet::vehicleId), member("status", &ParameterSet::status),
      member("detail", &ParameterSet::detail), member("count", &ParameterSet::count),
      member("bootInstantUs", &ParameterSet::bootInstantUs), member("syncedAtUs", &ParameterSet::syncedAtUs),
      member("progress", &ParameterSet::progress));
}

// A parameter's identifier: the vehicle id, a slash and the name, unescaped.
std::string parameter_id(std::string_view vehicle_id, std::string_view name);

// One parameter of one vehicle.
struct Parameter {
  std::string vehicleId;
  std::string name;  // as the vehicle reports it
  double value = 0;
  ParamKind kind = ParamKind::Real32;
  std::optional<double> default_;  // the vehicle's default, where known
  bool operator==(const Parameter&) const = default;

  std::string id() const { return parameter_id(vehicleId, name); }
};

constexpr auto json_describe(const Parameter*) {
  using json::member;
  return json::record<Parameter>("Parameter", member("vehicleId", &Parameter::vehicleId),
                                 member("name", &Parameter::name), member("value", &Parameter::value),
                                 member("kind", &Parameter::kind), member("default", &Parameter::default_));
}

// The value as parameter files write it: the shortest plain decimal text,
// taken from the single-precision value when the value is one exactly.
std::string file_value(double value);

// How a saved set came to be.
enum class SavedParamsOrigin : std::uint8_t {
  Saved,     // from the vehicle's values on request
  Imported,  // a .param file, kept before anything was written
  Before,    // automatically, before another set was applied
  Firmware,  // automatically, before a firmware install
  Tuning,    // the tuning parameters, kept from the tuning work
};

constexpr auto json_describe(const SavedParamsOrigin*) {
  using O = SavedParamsOrigin;
  using W = json::Word<O>;
  return json::enumeration<O>("SavedParamsOrigin", {W{O::Saved, "saved"}, W{O::Imported, "imported"},
                                                    W{O::Before, "before"}, W{O::Firmware, "firmware"},
                                                    W{O::Tuning, "tuning"}});
}

// All of one vehicle's values at one moment, kept as a .param file among the
// vehicle's files; never synced to the account.
struct SavedParams {
  std::string id;
  std::string vehicleId;
  std::string name;
  std::string note;
  SavedParamsOrigin origin = SavedParamsOrigin::Saved;
  std::string savedBy;  // by name at the time
  std::uint64_t savedAtUs = 0;
  std::optional<std::string> firmware;  // an import has none
  std::map<std::string, double> values;
  std::optional<std::string> file;    // the .param file's name
  std::optional<std::string> fileId;  // and its identifier
  std::uint64_t version = 0;
  bool operator==(const SavedParams&) const = default;
};

constexpr auto json_describe(const SavedParams*) {
  using json::member;
  return json::record<SavedParams>(
      "SavedParams", member("id", &SavedParams::id), member("vehicleId", &SavedParams::vehicleId),
      member("name", &SavedParams::name), member("note", &SavedParams::note, json::optional_default),
      member("origin", &SavedParams::origin), member("savedBy", &SavedParams::savedBy),
      member("savedAtUs", &SavedParams::savedAtUs), member("firmware", &SavedParams::firmware),
      member("values", &SavedParams::values), member("file", &SavedParams::file),
      member("fileId", &SavedParams::fileId), member("version", &SavedParams::version));
}

// A named set of one vehicle's values recorded by a person; synced.
struct ParamBaseline {
  std::string id;
  std::string vehicleId;
  std::string name;
  std::string note;
  std::string setBy;                     // by name
  std::optional<std::string> accountId;  // when known
  std::map<std::string, double> values;
  std::uint64_t createdAtUs = 0;
  std::uint64_t version = 0;
  bool operator==(const ParamBaseline&) const = default;
};

constexpr auto json_describe(const ParamBaseline*) {
  using json::member;
  return json::record<ParamBaseline>(
      "ParamBaseline", member("id", &ParamBaseline::id), member("vehicleId", &ParamBaseline::vehicleId),
      member("name", &ParamBaseline::name), member("note", &ParamBaseline::note, json::optional_default),
      member("setBy", &ParamBaseline::setBy), member("accountId", &ParamBaseline::accountId),
      member("values", &ParamBaseline::values), member("createdAtUs", &ParamBaseline::createdAtUs),
      member("version", &ParamBaseline::version));
}

}  // namespace tesmir_core::domain::parameter
