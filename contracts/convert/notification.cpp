#include <type_traits>

#include "contracts/convert/client.hpp"
#include "contracts/dto/notification.hpp"
#include "core/domain/notification.hpp"

namespace tesmir_contracts::dto::notification {

namespace {

namespace rec = tesmir_core::domain::notification;

// The two enumerations have the same words in the same order.
template <class To, class From>
To same_word(From v) {
  static_assert(std::is_enum_v<To> && std::is_enum_v<From>);
  return static_cast<To>(static_cast<std::underlying_type_t<From>>(v));
}

Subject subject_of(const rec::Subject& s) {
  return std::visit(
      [](const auto& v) -> Subject {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, rec::Subject::Vehicle>) return VehicleSubject{v.id};
        else if constexpr (std::is_same_v<T, rec::Subject::Link>) return LinkSubject{v.id};
        else if constexpr (std::is_same_v<T, rec::Subject::Client>) return ClientSubject{v.id};
        else if constexpr (std::is_same_v<T, rec::Subject::VideoSource>) return VideoSourceSubject{v.id};
        else return SystemSubject{};
      },
      static_cast<const rec::Subject::Variant&>(s));
}

std::optional<link::UsbId> usb_of(const std::optional<tesmir_core::domain::link::UsbId>& usb) {
  if (!usb) return std::nullopt;
  return link::UsbId{usb->vendorId, usb->productId, usb->serialNumber};
}

// The wire action of the same kind; none for an action clients cannot carry out.
std::optional<Action> action_of(const rec::Action& a) {
  using R = rec::Action;
  return std::visit(
      [](const auto& v) -> std::optional<Action> {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, R::EnableLink>) return EnableLink{v.linkId};
        else if constexpr (std::is_same_v<T, R::ResolveApproval>)
          return ResolveApproval{v.approvalId, v.allow, convert::client::remember_to_dto(v.remember)};
        else if constexpr (std::is_same_v<T, R::OpenUrl>) return OpenUrl{v.url};
        else if constexpr (std::is_same_v<T, R::OpenVideo>) return OpenVideo{v.sourceId};
        else if constexpr (std::is_same_v<T, R::OpenControllers>) return OpenController{v.controllerId};
        else if constexpr (std::is_same_v<T, R::KeepFlight>) return KeepFlight{v.flightId, v.always};
        else if constexpr (std::is_same_v<T, R::EndFlight>) return EndFlight{v.flightId};
        else if constexpr (std::is_same_v<T, R::OpenMessages>) return OpenMessages{v.vehicleId, v.messageId};
        else if constexpr (std::is_same_v<T, R::ConnectSerial>) return ConnectSerial{v.device, usb_of(v.usb)};
        else if constexpr (std::is_same_v<T, R::AnswerPairing>) {
          std::optional<pairing::NetworkAccess> access;
          if (v.access) access = same_word<pairing::NetworkAccess>(*v.access);
          return AnswerPairing{v.code, v.allow, access};
        } else if constexpr (std::is_same_v<T, R::TakeBack>) return std::nullopt;
        else if constexpr (std::is_same_v<T, R::RestartSimulation>) return RestartSimulation{v.linkId};
        else if constexpr (std::is_same_v<T, R::ResumeSimulation>) return ResumeSimulation{v.linkId};
        else if constexpr (std::is_same_v<T, R::UseTerrainDataset>)
          return UseTerrainDataset{v.vehicleId, same_word<terrain::TerrainDataset>(v.dataset)};
        else if constexpr (std::is_same_v<T, R::OpenSetup>)
          return OpenSetup{v.vehicleId, same_word<setup::SetupRow>(v.row)};
        else if constexpr (std::is_same_v<T, R::PutTerrainAreas>) return PutTerrainAreas{v.vehicleId};
        else {
          static_assert(std::is_same_v<T, R::UseConnection>);
          return UseConnection{v.vehicleId, v.linkId};
        }
      },
      static_cast<const R::Variant&>(a));
}

}  // namespace

Notification Notification::from(const rec::Notification& record) {
  Notification out;
  out.id = record.id;
  out.severity = same_word<Severity>(record.severity);
  out.kind = same_word<NotificationKind>(record.kind);
  out.state = same_word<NotificationState>(record.state);
  out.subject = subject_of(record.subject);
  out.title = record.title;
  out.body = record.body;
  for (const auto& a : record.actions)
    if (auto wire = action_of(a.action)) out.actions.push_back(NotificationAction{a.label, std::move(*wire)});
  out.condition = record.condition;
  out.report = record.report;
  out.createdAtUs = record.createdAtUs;
  out.version = record.version;
  return out;
}

}  // namespace tesmir_contracts::dto::notification
