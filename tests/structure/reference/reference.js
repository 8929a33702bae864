// node reference.js NODE_MODULES FORMATS DESCRIPTION FILE CACHE KSY_DUMP
// With KOV_REFERENCE_BENCH=N in the environment it times instead: the
// description compiled without debug records, FILE parsed N times with every
// field read (a symbol table left unread, as structure_bench does), and the
// median printed as {"median_ms", "fields", "runs"}.
// Compiles FORMATS/DESCRIPTION.ksy with the reference compiler in debug mode
// (kept in CACHE), parses FILE with the reference runtime and prints every
// field as ksy_dump does: one JSON object a line with the path, start and end
// in the field's own stream and the value. The descriptions' YAML is read by
// `ksy_dump --json` (libyaml), so the packages here are only the reference's.
'use strict';
const fs = require('fs');
const path = require('path');
const childProcess = require('child_process');
const [modules, formats, description, file, cache, ksyDump] = process.argv.slice(2);
const compiler = require(path.join(modules, 'kaitai-struct-compiler'));
const KaitaiStream = require(path.join(modules, 'kaitai-struct', 'KaitaiStream'));

function readKsy(name) {
  const json = childProcess.execFileSync(ksyDump, ['--json', path.join(formats, name + '.ksy')], { encoding: 'utf8' });
  return JSON.parse(json);
}

const benchRuns = parseInt(process.env.KOV_REFERENCE_BENCH || '0', 10);

async function compile() {
  const stamp = path.join(cache, description.replace(/\//g, '_') + (benchRuns ? '.release' : '') + '.json');
  const source = fs.readFileSync(path.join(formats, description + '.ksy'));
  if (fs.existsSync(stamp)) {
    const saved = JSON.parse(fs.readFileSync(stamp, 'utf8'));
    if (saved.source === source.toString('base64')) return saved.files;
  }
  const base = path.dirname(description);
  const importer = {
    importYaml(name, mode) {
      const rel = name.startsWith('/') ? name.slice(1) : path.join(mode === 'abs' ? '' : base, name);
      return Promise.resolve(readKsy(rel));
    },
  };
  const files = await compiler.compile('javascript', readKsy(description), importer, !benchRuns);
  fs.mkdirSync(cache, { recursive: true });
  // Samples of one description run side by side: a reader must never meet
  // half a file, so the whole file is written apart and renamed into place.
  const partial = `${stamp}.${process.pid}.tmp`;
  fs.writeFileSync(partial, JSON.stringify({ source: source.toString('base64'), files }));
  fs.renameSync(partial, stamp);
  return files;
}

function loadClasses(files) {
  // Each generated file is a UMD module that names its dependencies by file
  // stem; load them all from memory.
  const modulesByName = {};
  const load = (name) => {
    if (name === 'kaitai-struct/KaitaiStream') return KaitaiStream;
    const stem = name.replace(/^\.\//, '');
    if (modulesByName[stem]) return modulesByName[stem].exports;
    const text = files[stem + '.js'];
    if (text === undefined) throw new Error('no generated module ' + name);
    const m = { exports: {} };
    modulesByName[stem] = m;
    new Function('module', 'exports', 'require', text)(m, m.exports, load);
    return m.exports;
  };
  return load;
}

// Long byte arrays are compared by length and their first 32 bytes (ksy_dump
// writes them the same way).
function hex(bytes) {
  const b = Buffer.from(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  return b.length <= 64 ? b.toString('hex') : b.length + ':' + b.subarray(0, 32).toString('hex');
}

function camelToSnake(name) {
  return name.replace(/[A-Z]/g, (c) => '_' + c.toLowerCase());
}

const out = [];
function emit(p, dbg, value, err) {
  const o = { p };
  if (dbg && dbg.start !== undefined) {
    o.s = dbg.start;
    o.e = dbg.end;
  }
  if (typeof value === 'number') o.v = Number.isFinite(value) ? value : String(value);
  else if (typeof value === 'bigint') o.v = value.toString();
  else if (typeof value === 'boolean' || typeof value === 'string') o.v = value;
  else if (value instanceof Uint8Array) o.v = hex(value);
  if (err) o.err = String(err.message || err);
  out.push(JSON.stringify(o));
}

function isStruct(v) {
  return v && typeof v === 'object' && !(v instanceof Uint8Array) && !Array.isArray(v) && '_io' in v;
}

function walkValue(p, value, dbg) {
  if (Array.isArray(value)) {
    emit(p, dbg, undefined);
    value.forEach((item, i) => {
      const d = dbg && dbg.arr ? dbg.arr[i] : undefined;
      walkValue(p + '[' + i + ']', item, d);
    });
  } else if (isStruct(value)) {
    emit(p, dbg, undefined);
    walkStruct(value, p + '.');
  } else {
    emit(p, dbg, value);
  }
}

function walkStruct(obj, prefix) {
  // Instances are getters of the prototype: read each once so that its
  // debug record exists, then walk the fields in the order they were read.
  const proto = Object.getPrototypeOf(obj);
  const instances = Object.getOwnPropertyNames(proto).filter((n) => {
    const d = Object.getOwnPropertyDescriptor(proto, n);
    return d && d.get && !n.startsWith('_');
  });
  const failed = {};
  for (const n of instances) {
    try {
      void obj[n];
    } catch (e) {
      failed[n] = e;
    }
  }
  const dbg = obj._debug || {};
  const seen = new Set();
  for (const key of Object.keys(dbg)) {
    // An instance's record is kept under its cache's name, "_m_" + name.
    const name = key.startsWith('_m_') ? key.slice(3) : key;
    seen.add(name);
    if (failed[name]) {
      emit(prefix + camelToSnake(name), dbg[key], undefined, failed[name]);
      continue;
    }
    const value = obj[name];
    if (value === undefined || value === null) continue;
    walkValue(prefix + camelToSnake(name), value, dbg[key]);
  }
  for (const n of instances) {
    if (seen.has(n)) continue;
    if (failed[n]) {
      emit(prefix + camelToSnake(n), undefined, undefined, failed[n]);
      continue;
    }
    const value = obj[n];
    if (value === undefined || value === null) continue;
    walkValue(prefix + camelToSnake(n), value, undefined);
  }
}

// Every field of a parse made without debug records: seq fields are the
// object's own members, instances the prototype's getters.
function countFields(value) {
  if (Array.isArray(value)) return 1 + value.reduce((n, item) => n + countFields(item), 0);
  if (!isStruct(value)) {
    if (value instanceof Uint8Array) void value.length;
    return 1;
  }
  let n = 1;
  for (const k of Object.keys(value)) {
    if (k.startsWith('_')) continue;
    n += countFields(value[k]);
  }
  const proto = Object.getPrototypeOf(value);
  for (const k of Object.getOwnPropertyNames(proto)) {
    const d = Object.getOwnPropertyDescriptor(proto, k);
    if (!d || !d.get || k.startsWith('_') || k === 'symbolTable') continue;
    let v;
    try {
      v = value[k];
    } catch (e) {
      continue;
    }
    if (v !== undefined && v !== null) n += countFields(v);
  }
  return n;
}

async function bench(Root) {
  const data = fs.readFileSync(file);
  const buffer = data.buffer.slice(data.byteOffset, data.byteOffset + data.byteLength);
  const times = [];
  let fields = 0;
  for (let i = 0; i < benchRuns; ++i) {
    const start = process.hrtime.bigint();
    fields = countFields(new Root(new KaitaiStream(buffer)));
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  times.sort((a, b) => a - b);
  process.stdout.write(JSON.stringify({ median_ms: times[times.length >> 1], fields, runs: benchRuns }) + '\n');
}

(async () => {
  const files = await compile();
  const load = loadClasses(files);
  const id = readKsy(description).meta.id;
  const className = id.split('_').map((w) => w.charAt(0).toUpperCase() + w.slice(1)).join('');
  const Root = load(className)[className] || load(className);
  if (benchRuns) return bench(Root);
  const data = fs.readFileSync(file);
  const obj = new Root(new KaitaiStream(data.buffer.slice(data.byteOffset, data.byteOffset + data.byteLength)));
  let error;
  try {
    obj._read();
  } catch (e) {
    error = e;
  }
  walkStruct(obj, '');
  if (error) out.push(JSON.stringify({ error: String(error.message || error) }));
  process.stdout.write(out.join('\n') + '\n');
})().catch((e) => {
  process.stdout.write(JSON.stringify({ error: String(e && e.stack ? e.stack : e) }) + '\n');
  process.exit(1);
});
