// Outside peer for the UDP link test: a node-mavlink endpoint on a loopback
// UDP socket. Prints {"port": N} on its first line, then waits for a
// HEARTBEAT, answers the sender with three frames of its own (one per
// datagram), waits for a COMMAND_LONG and prints one JSON document with what
// it sent and what it read, then exits.
// Usage: node udp.js   (NODE_PATH must reach node-mavlink)
'use strict'
const dgram = require('dgram')
const { MavLinkProtocolV1, MavLinkProtocolV2, MavLinkPacketSplitter, MavLinkPacketParser, minimal, common, ardupilotmega } = require('node-mavlink')

const REGISTRY = { ...minimal.REGISTRY, ...common.REGISTRY, ...ardupilotmega.REGISTRY }

function make(clazz, fields) {
  const m = new clazz()
  Object.assign(m, fields)
  return m
}

function plain(value) {
  if (typeof value === 'bigint') return value.toString()
  if (typeof value === 'number' && !Number.isFinite(value)) return null
  if (Buffer.isBuffer(value)) return Array.from(value)
  if (Array.isArray(value)) return value.map(plain)
  return value
}

const replies = [
  ['heartbeat', 2, make(minimal.Heartbeat, { type: 2, autopilot: 3, baseMode: 0x81, customMode: 5, systemStatus: 4, mavlinkVersion: 3 })],
  ['attitude', 2, make(common.Attitude, { timeBootMs: 777, roll: 0.125, pitch: -0.5, yaw: 3.1415927, rollspeed: 0, pitchspeed: -2.5, yawspeed: 1000.5 })],
  ['global_position_v1', 1, make(common.GlobalPositionInt, { timeBootMs: 123456, lat: -338765432, lon: 1512345678, alt: 45000, relativeAlt: -1200, vx: -12, vy: 300, vz: -5, hdg: 35999 })],
]

const sent = []
const received = []
const socket = dgram.createSocket('udp4')
const splitter = new MavLinkPacketSplitter()
const parser = splitter.pipe(new MavLinkPacketParser())
let answered = false
let from = null

function finish(code) {
  process.stdout.write(JSON.stringify({ sent, received }) + '\n')
  socket.close()
  process.exit(code)
}

parser.on('data', packet => {
  const clazz = REGISTRY[packet.header.msgid]
  const data = packet.protocol.data(packet.payload, clazz)
  const fields = {}
  for (const f of clazz.FIELDS) fields[f.name] = plain(data[f.name])
  received.push({ id: packet.header.msgid, sysid: packet.header.sysid, compid: packet.header.compid, seq: packet.header.seq, fields })
  if (packet.header.msgid === 0 && !answered) {
    answered = true
    replies.forEach(([name, version, message], i) => {
      const protocol = version === 1 ? new MavLinkProtocolV1(42, 1) : new MavLinkProtocolV2(42, 1)
      const buffer = protocol.serialize(message, 10 + i)
      const fields = {}
      for (const f of message.constructor.FIELDS) fields[f.name] = plain(message[f.name])
      sent.push({ name, id: message.constructor.MSG_ID, hex: buffer.toString('hex'), fields })
      socket.send(buffer, from.port, from.address)
    })
  }
  if (packet.header.msgid === 76) finish(0)
})

socket.on('message', (msg, rinfo) => {
  from = rinfo
  splitter.write(msg)
})
socket.bind(0, '127.0.0.1', () => {
  process.stdout.write(JSON.stringify({ port: socket.address().port }) + '\n')
})
setTimeout(() => finish(1), 15000)
