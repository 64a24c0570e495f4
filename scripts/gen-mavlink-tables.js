#!/usr/bin/env node
// Writes mavlink/generated/definitions.cpp from the npm package mavlink-mappings
// (pinned in scripts/npm-packages.txt, installed into build/npm-peers by setup.sh).
// Run by hand after changing the pinned version:
//   node scripts/gen-mavlink-tables.js
// The build never runs Node: the generated file is committed.
'use strict';
const fs = require('fs');
const path = require('path');

const root = path.resolve(__dirname, '..');
const peers = path.join(root, 'build', 'npm-peers', 'node_modules');
const mappings = require(path.join(peers, 'mavlink-mappings'));
const version = require(path.join(peers, 'mavlink-mappings', 'package.json')).version;

// The ardupilotmega dialect as the package ships it: common (with standard and
// minimal) is origin 0, ardupilotmega's own messages and its other includes origin 1.
const modules = [
  ['minimal', 0], ['standard', 0], ['common', 0],
  ['ardupilotmega', 1], ['uavionix', 1], ['icarous', 1],
];

const words = {
  uint8_t: 'u8', int8_t: 'i8', uint16_t: 'u16', int16_t: 'i16', uint32_t: 'u32', int32_t: 'i32',
  uint64_t: 'u64', int64_t: 'i64', float: 'f32', double: 'f64', char: 'char',
  uint8_t_mavlink_version: 'u8',
};
const kindNames = { u8: 'U8', i8: 'I8', u16: 'U16', i16: 'I16', u32: 'U32', i32: 'I32', u64: 'U64', i64: 'I64', f32: 'F32', f64: 'F64', char: 'Char' };
const sizes = { u8: 1, i8: 1, u16: 2, i16: 2, u32: 4, i32: 4, u64: 8, i64: 8, f32: 4, f64: 8, char: 1 };

function fail(text) {
  console.error(`gen-mavlink-tables: ${text}`);
  process.exit(1);
}

const messages = new Map();
for (const [mod, origin] of modules) {
  for (const cls of Object.values(mappings[mod].REGISTRY)) {
    const id = cls.MSG_ID;
    if (messages.has(id)) fail(`message id ${id} appears twice`);
    // The package lists FIELDS in wire order; the constructor assigns the
    // members in declaration order, which the field description keeps.
    const byMember = new Map(cls.FIELDS.map((f) => [f.name, f]));
    const declared = Object.keys(new cls()).filter((k) => byMember.has(k)).map((k) => byMember.get(k));
    if (declared.length !== cls.FIELDS.length) fail(`${cls.MSG_NAME}: constructor misses fields`);
    const fields = declared.map((f) => {
      const isArray = f.type.endsWith('[]');
      const base = isArray ? f.type.slice(0, -2) : f.type;
      const word = words[base];
      if (!word) fail(`${cls.MSG_NAME}.${f.source}: unknown type ${f.type}`);
      if (isArray && !(f.length >= 1 && f.length <= 255)) fail(`${cls.MSG_NAME}.${f.source}: array length ${f.length}`);
      if (sizes[word] !== f.size) fail(`${cls.MSG_NAME}.${f.source}: size ${f.size} for ${word}`);
      return { name: f.source, word, length: isArray ? f.length : 0, extension: f.extension, units: f.units || '', offset: f.offset };
    });
    // Extension fields follow every base field in declaration order.
    const firstExt = fields.findIndex((f) => f.extension);
    if (firstExt >= 0 && fields.slice(firstExt).some((f) => !f.extension)) fail(`${cls.MSG_NAME}: base field after an extension`);
    // Cross-check: a stable sort of the base fields by element size, then the
    // extensions, must give the package's wire offsets.
    const base = fields.filter((f) => !f.extension);
    const wire = base.map((f, i) => [f, i]).sort((a, b) => sizes[b[0].word] - sizes[a[0].word] || a[1] - b[1]).map((p) => p[0])
      .concat(fields.filter((f) => f.extension));
    let offset = 0;
    for (const f of wire) {
      if (f.offset !== offset) fail(`${cls.MSG_NAME}.${f.name}: offset ${f.offset}, expected ${offset}`);
      offset += sizes[f.word] * (f.length || 1);
    }
    if (offset !== cls.PAYLOAD_LENGTH) fail(`${cls.MSG_NAME}: payload length ${cls.PAYLOAD_LENGTH}, fields give ${offset}`);
    if (mappings.MSG_ID_MAGIC_NUMBER[id] !== cls.MAGIC_NUMBER) fail(`${cls.MSG_NAME}: two CRC_EXTRA values`);
    messages.set(id, { id, name: cls.MSG_NAME, origin, crc: cls.MAGIC_NUMBER, fields });
  }
}

// Enumerations as the package names them (type names in UpperCamel, entries
// without the enumeration's prefix); a name declared in several modules is one
// enumeration with the entries of all of them.
const enums = new Map();
for (const [mod] of modules) {
  for (const [name, value] of Object.entries(mappings[mod])) {
    if (name === 'REGISTRY' || name === 'COMMANDS' || typeof value !== 'object' || value === null) continue;
    const entries = enums.get(name) || new Map();
    for (const [entry, v] of Object.entries(value)) {
      if (/^\d+$/.test(entry)) continue; // the reverse mapping of a numeric enum
      if (!Number.isSafeInteger(v) || v < 0) fail(`${name}.${entry}: value ${v}`);
      if (entries.has(entry) && entries.get(entry) !== v) fail(`${name}.${entry}: two values`);
      entries.set(entry, v);
    }
    enums.set(name, entries);
  }
}

const q = (s) => JSON.stringify(s); // ASCII texts only: a JSON string is a C++ literal
const ids = [...messages.keys()].sort((a, b) => a - b);
const out = [];
out.push('// Generated by scripts/gen-mavlink-tables.js from mavlink-mappings ' + version + '. Do not edit.');
out.push('#include "mavlink/generated/definitions.hpp"');
out.push('');
out.push('namespace tesmir_mavlink::definitions {');
out.push('namespace {');
out.push('');
out.push('using F = FieldDef;');
out.push('using Kind = dialect::Kind;');
for (const id of ids) {
  const m = messages.get(id);
  out.push(`constexpr F f${id}[] = {`);
  for (const f of m.fields) {
    out.push(`    {${q(f.name)}, Kind::${kindNames[f.word]}, ${f.length}, ${f.extension}, ${q(f.units)}},`);
  }
  out.push('};');
}
out.push('');
out.push('constexpr MessageDef message_table[] = {');
for (const id of ids) {
  const m = messages.get(id);
  let text = '';
  let ext = false;
  for (const f of m.fields) {
    if (f.extension && !ext) { text += (text ? ' ' : '') + '|'; ext = true; }
    text += (text ? ' ' : '') + `${f.name}:${f.word}` + (f.length ? `[${f.length}]` : '');
  }
  out.push(`    {${id}, ${q(m.name)}, ${m.origin}, ${m.crc}, ${q(text)}, f${id}},`);
}
out.push('};');
out.push('');
const enumNames = [...enums.keys()].sort();
enumNames.forEach((name, i) => {
  const entries = [...enums.get(name)].sort((a, b) => a[1] - b[1]);
  out.push(`constexpr EnumEntryDef e${i}[] = {`);
  for (const [entry, v] of entries) out.push(`    {${v}u, ${q(entry)}},`);
  out.push('};');
});
out.push('');
out.push('constexpr EnumDef enum_table[] = {');
enumNames.forEach((name, i) => out.push(`    {${q(name)}, e${i}},`));
out.push('};');
out.push('');
out.push('}  // namespace');
out.push('');
out.push(`const std::string_view package_version = ${q('mavlink-mappings ' + version)};`);
out.push('');
out.push('std::span<const MessageDef> messages() { return message_table; }');
out.push('');
out.push('std::span<const EnumDef> enums() { return enum_table; }');
out.push('');
out.push('}  // namespace tesmir_mavlink::definitions');
out.push('');

const target = path.join(root, 'mavlink', 'generated', 'definitions.cpp');
fs.mkdirSync(path.dirname(target), { recursive: true });
fs.writeFileSync(target, out.join('\n'));
const common = ids.filter((id) => messages.get(id).origin === 0).length;
console.log(`gen-mavlink-tables: ${ids.length} messages (${common} common, ${ids.length - common} others), ${enumNames.length} enumerations -> ${path.relative(root, target)}`);
