// node-mavlink on the same bytes as bench/mavlink_bench.cpp: the frames of
// vtol.tlog back to back, split, checked and decoded (parser + data class).
// Prints frames per second. Usage: NODE_PATH=... node mavlink_node_bench.js [rounds]
'use strict'
const fs = require('fs')
const path = require('path')
const { PassThrough } = require('stream')
const { MavLinkPacketSplitter, MavLinkPacketParser, minimal, common, ardupilotmega } = require('node-mavlink')

const REGISTRY = { ...minimal.REGISTRY, ...common.REGISTRY, ...ardupilotmega.REGISTRY }
const tlog = fs.readFileSync(path.join(path.dirname(require.resolve('node-mavlink/package.json')), 'examples', 'vtol.tlog'))
const frames = []
for (let at = 0; at + 8 < tlog.length;) {
  const start = tlog[at + 8]
  const n = start === 0xfd ? tlog[at + 9] + 12 + ((tlog[at + 10] & 1) ? 13 : 0) : tlog[at + 9] + 8
  frames.push(tlog.subarray(at + 8, at + 8 + n))
  at += 8 + n
}
const stream = Buffer.concat(frames)

function round(decode) {
  return new Promise(resolve => {
    const source = new PassThrough()
    const reader = source.pipe(new MavLinkPacketSplitter()).pipe(new MavLinkPacketParser())
    let count = 0
    reader.on('data', packet => {
      if (decode) {
        const clazz = REGISTRY[packet.header.msgid]
        if (clazz) packet.protocol.data(packet.payload, clazz)
      }
      count++
    })
    reader.on('end', () => resolve(count))
    source.end(stream)
  })
}

async function main() {
  const rounds = Number(process.argv[2] || 5)
  await round(true)  // warm-up
  for (const decode of [false, true]) {
    let total = 0
    const t0 = process.hrtime.bigint()
    for (let i = 0; i < rounds; i++) total += await round(decode)
    const seconds = Number(process.hrtime.bigint() - t0) / 1e9
    console.log(`node-mavlink ${decode ? 'split+check+decode' : 'split+check+parse'}: ${Math.round(total / seconds)} frames/s (${frames.length} frames x ${rounds})`)
  }
}
main()
