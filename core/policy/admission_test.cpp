#include "core/policy/admission.hpp"

#include <gtest/gtest.h>

using namespace tesmir_core::policy::admission;
using tesmir_core::domain::client::Capability;
using tesmir_core::domain::client::ClientKind;

namespace {

const std::vector<Capability> kAll{Capability::Read,    Capability::Control,  Capability::Config,
                                   Capability::Approve, Capability::Location, Capability::Terminal};
const std::vector<Capability> kRead{Capability::Read};

// Every kind against every origin; the texts of Browser and Network vary to
// show they play no part.
TEST(Admission, GrantedForEveryKindAndOrigin) {
  struct Row {
    ClientKind kind;
    bool local_full;
    bool browser_full;
  };
  const Row rows[] = {
      {ClientKind::OperatorUi, true, true},       {ClientKind::OperatorCli, true, false},
      {ClientKind::Shell, true, false},           {ClientKind::Agent, false, false},
      {ClientKind::ThirdParty, false, false},     {ClientKind::Exporter, false, false},
      {ClientKind::RemoteOperator, false, false}, {ClientKind::Plugin, false, false},
      {ClientKind::NetworkUi, false, false},
  };
  for (const auto& row : rows) {
    const auto k = static_cast<int>(row.kind);
    EXPECT_EQ(granted(row.kind, Local{}), row.local_full ? kAll : kRead) << k;
    EXPECT_EQ(granted(row.kind, Browser{"http://localhost:5173"}), row.browser_full ? kAll : kRead) << k;
    EXPECT_EQ(granted(row.kind, Browser{""}), row.browser_full ? kAll : kRead) << k;
    EXPECT_EQ(granted(row.kind, Network{"http://192.168.1.20", "clnet0123456789abcdef"}), kRead) << k;
  }
}

}  // namespace
