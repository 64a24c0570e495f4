// Outside peer for the MAVLink tests: node-mavlink builds frames (MAVLink 1
// and 2, with extension fields, signed), decodes them back with its own
// parser, and reads the vtol.tlog capture it ships. Prints one JSON document.
// Usage: node frames.js   (NODE_PATH must reach node-mavlink)
'use strict'
const fs = require('fs')
const path = require('path')
const {
  MavLinkProtocolV1, MavLinkProtocolV2, MavLinkPacketSignature, MavLinkTLogPacketSplitter,
  minimal, common, ardupilotmega,
} = require('node-mavlink')

const REGISTRY = { ...minimal.REGISTRY, ...common.REGISTRY, ...ardupilotmega.REGISTRY }

function make(clazz, fields) {
  const m = new clazz()
  Object.assign(m, fields)
  return m
}

const cases = [
  ['heartbeat_v2', 2, false, make(minimal.Heartbeat, { type: 2, autopilot: 3, baseMode: 0x81, customMode: 5, systemStatus: 4, mavlinkVersion: 3 })],
  ['heartbeat_v1', 1, false, make(minimal.Heartbeat, { type: 1, autopilot: 12, baseMode: 0, customMode: 65536, systemStatus: 3, mavlinkVersion: 3 })],
  ['sys_status_v2_extensions', 2, false, make(common.SysStatus, {
    onboardControlSensorsPresent: (1 << 16) | (1 << 25), onboardControlSensorsEnabled: (1 << 25) | (1 << 28) >>> 0,
    onboardControlSensorsHealth: (1 << 16), load: 500, voltageBattery: 12600, currentBattery: -150, batteryRemaining: 77,
    dropRateComm: 1, errorsComm: 2, errorsCount1: 3, errorsCount2: 4, errorsCount3: 5, errorsCount4: 6,
    onboardControlSensorsPresentExtended: 1, onboardControlSensorsEnabledExtended: 1, onboardControlSensorsHealthExtended: 0 })],
  ['global_position_v1', 1, false, make(common.GlobalPositionInt, { timeBootMs: 123456, lat: -338765432, lon: 1512345678, alt: 45000, relativeAlt: -1200, vx: -12, vy: 300, vz: -5, hdg: 35999 })],
  ['global_position_v2', 2, false, make(common.GlobalPositionInt, { timeBootMs: 4000000000, lat: 473977418, lon: 85455939, alt: 488000, relativeAlt: 0, vx: 0, vy: 0, vz: 0, hdg: 65535 })],
  ['attitude_signed', 2, true, make(common.Attitude, { timeBootMs: 777, roll: 0.125, pitch: -0.5, yaw: 3.1415927, rollspeed: 1e-7, pitchspeed: -2.5, yawspeed: 1000.5 })],
  ['statustext_v2_extensions', 2, false, make(common.StatusText, { severity: 4, text: 'PreArm: Compass not calibrated', id: 513, chunkSeq: 2 })],
  ['battery_status_v2_extensions', 2, false, make(common.BatteryStatus, {
    id: 1, batteryFunction: 1, type: 1, temperature: 2734, voltages: [4100, 4090, 4080, 65535, 65535, 65535, 65535, 65535, 65535, 65535],
    currentBattery: 1234, currentConsumed: 5678, energyConsumed: -1, batteryRemaining: 55, timeRemaining: 600, chargeState: 2,
    voltagesExt: [0, 0, 3999, 4001], mode: 0, faultBitmask: 0x80000004 })],
  ['command_long_signed', 2, true, make(common.CommandLong, { targetSystem: 1, targetComponent: 1, command: 400, confirmation: 0, _param1: 1, _param2: 21196, _param3: 0, _param4: 0, _param5: 0, _param6: 0, _param7: -1.5 })],
  ['mission_item_int_v2', 2, false, make(common.MissionItemInt, { targetSystem: 1, targetComponent: 1, seq: 3, frame: 6, command: 16, current: 0, autocontinue: 1, param1: 0, param2: 2, param3: 0, param4: NaN, x: 473977418, y: 85455939, z: 30.5, missionType: 0 })],
  ['param_value_v1', 1, false, make(common.ParamValue, { paramId: 'RC1_MIN', paramValue: 1100, paramType: 9, paramCount: 812, paramIndex: 77 })],
  ['timesync_v2', 2, false, make(common.TimeSync, { tc1: 0n, ts1: 1700000000123456789n, targetSystem: 1, targetComponent: 1 })],
  ['servo_output_raw_v2_extensions', 2, false, make(common.ServoOutputRaw, {
    timeUsec: 4294967295, port: 0, servo1Raw: 1100, servo2Raw: 1200, servo3Raw: 1300, servo4Raw: 1400, servo5Raw: 1500,
    servo6Raw: 1600, servo7Raw: 1700, servo8Raw: 1800, servo9Raw: 1900, servo10Raw: 2000, servo11Raw: 0, servo12Raw: 0,
    servo13Raw: 0, servo14Raw: 0, servo15Raw: 0, servo16Raw: 2100 })],
  ['rc_channels_override_v1', 1, false, make(common.RcChannelsOverride, { targetSystem: 1, targetComponent: 1, chan1Raw: 1500, chan2Raw: 1500, chan3Raw: 1000, chan4Raw: 1500, chan5Raw: 0, chan6Raw: 0, chan7Raw: 0, chan8Raw: 65535 })],
]

function plain(value) {
  if (typeof value === 'bigint') return value.toString()
  if (typeof value === 'number' && !Number.isFinite(value)) return null
  if (Buffer.isBuffer(value)) return Array.from(value)
  if (Array.isArray(value)) return value.map(plain)
  return value
}

const key = MavLinkPacketSignature.key('tesmir peer test')
const frames = cases.map(([name, version, signed, message], seq) => {
  const protocol = version === 1 ? new MavLinkProtocolV1(42, 1)
    : new MavLinkProtocolV2(42, 1, signed ? MavLinkProtocolV2.IFLAG_SIGNED : 0)
  let buffer = protocol.serialize(message, seq)
  if (signed) buffer = protocol.sign(buffer, 5, key, 1700000000000)
  const header = protocol.header(buffer)
  const payload = protocol.payload(buffer)
  const clazz = REGISTRY[header.msgid]
  const decoded = protocol.data(payload, clazz)
  const fields = {}
  for (const f of clazz.FIELDS) fields[f.name] = plain(decoded[f.name])
  return { name, id: header.msgid, hex: buffer.toString('hex'), fields }
})

// The capture shipped with node-mavlink: 8-byte big-endian microsecond stamp before each frame.
const tlogPath = path.join(path.dirname(require.resolve('node-mavlink/package.json')), 'examples', 'vtol.tlog')
const splitter = new MavLinkTLogPacketSplitter()
let count = 0
splitter.on('data', () => { count++ })
splitter.on('end', () => {
  process.stdout.write(JSON.stringify({
    frames,
    tlog: { path: tlogPath, frames: count, valid: splitter.validPackages, invalid: splitter.invalidPackages, unknown: splitter.unknownPackagesCount },
  }))
})
splitter.end(fs.readFileSync(tlogPath))
