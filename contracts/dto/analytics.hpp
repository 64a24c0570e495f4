#pragma once

#include <cstdint>

#include "core/encoding/json.hpp"

namespace tesmir_contracts::dto::analytics {

namespace json = tesmir_core::encoding::json;

// Which kind of client a traced tool call came from.
enum class ToolTraceSource : std::uint8_t {
  ExternalMcp,  // an outside agent through the MCP server
  TesmirAgent,  // the assistant inside the daemon
};

constexpr auto json_describe(const ToolTraceSource*) {
  using W = json::Word<ToolTraceSource>;
  return json::enumeration<ToolTraceSource>(
      "ToolTraceSource", {W{ToolTraceSource::ExternalMcp, "external_mcp"}, W{ToolTraceSource::TesmirAgent, "tesmir_agent"}});
}

}  // namespace tesmir_contracts::dto::analytics
