// A minimal D-Bus client over the bus's Unix socket (EXTERNAL authentication,
// little-endian messages), and on it a recording notification server: it
// owns org.freedesktop.Notifications on the test's private session bus,
// answers GetCapabilities with the capabilities the test sets, records every
// Notify call, and records the launcher-badge signals
// (com.canonical.Unity.LauncherEntry.Update) sent on the bus.
//
//   const service = await startNotificationService(app.bus.address, { capabilities: ['body', 'body-markup'] });
//   service.notifications   // [{ appName, summary, body, ... }]
//   service.badges          // [{ path, appUri, properties: { count, 'count-visible' } }]
//   service.capabilities = ['body'];   // or null: GetCapabilities fails
//   service.close();
import net from 'node:net';

const TYPE = { MethodCall: 1, MethodReturn: 2, Error: 3, Signal: 4 };
const FIELD = { Path: 1, Interface: 2, Member: 3, ErrorName: 4, ReplySerial: 5, Destination: 6, Sender: 7, Signature: 8 };
const NO_REPLY_EXPECTED = 1;

// The end of the single complete type that starts at `i`.
function typeEnd(signature, i) {
  const c = signature[i];
  if (c === 'a') return typeEnd(signature, i + 1);
  if (c === '(' || c === '{') {
    const close = c === '(' ? ')' : '}';
    let j = i + 1;
    while (signature[j] !== close) {
      if (j >= signature.length) throw new Error(`bad signature ${signature}`);
      j = typeEnd(signature, j);
    }
    return j + 1;
  }
  return i + 1;
}

function splitTypes(signature) {
  const types = [];
  for (let i = 0; i < signature.length; ) {
    const end = typeEnd(signature, i);
    types.push(signature.slice(i, end));
    i = end;
  }
  return types;
}

function alignment(type) {
  switch (type[0]) {
    case 'y': case 'g': case 'v': return 1;
    case 'n': case 'q': return 2;
    case 'x': case 't': case 'd': case '(': case '{': return 8;
    default: return 4;
  }
}

class Writer {
  #buffer = Buffer.alloc(256);
  length = 0;

  #room(n) {
    if (this.length + n <= this.#buffer.length) return;
    const bigger = Buffer.alloc(Math.max(this.#buffer.length * 2, this.length + n));
    this.#buffer.copy(bigger);
    this.#buffer = bigger;
  }

  align(n) {
    while (this.length % n) this.byte(0);
  }

  byte(value) {
    this.#room(1);
    this.#buffer[this.length++] = value;
  }

  bytes(data) {
    this.#room(data.length);
    data.copy(this.#buffer, this.length);
    this.length += data.length;
  }

  u32(value) {
    this.align(4);
    this.#room(4);
    this.#buffer.writeUInt32LE(value >>> 0, this.length);
    this.length += 4;
  }

  patchU32(at, value) {
    this.#buffer.writeUInt32LE(value, at);
  }

  write(type, value) {
    switch (type[0]) {
      case 'y': this.byte(value); break;
      case 'b': this.u32(value ? 1 : 0); break;
      case 'u': this.u32(value); break;
      case 'i': this.align(4); this.#room(4); this.#buffer.writeInt32LE(value, this.length); this.length += 4; break;
      case 'n': case 'q':
        this.align(2); this.#room(2);
        if (type === 'n') this.#buffer.writeInt16LE(value, this.length);
        else this.#buffer.writeUInt16LE(value, this.length);
        this.length += 2;
        break;
      case 'x': case 't':
        this.align(8); this.#room(8);
        if (type === 'x') this.#buffer.writeBigInt64LE(BigInt(value), this.length);
        else this.#buffer.writeBigUInt64LE(BigInt(value), this.length);
        this.length += 8;
        break;
      case 'd': this.align(8); this.#room(8); this.#buffer.writeDoubleLE(value, this.length); this.length += 8; break;
      case 's': case 'o': {
        const data = Buffer.from(value, 'utf8');
        this.u32(data.length);
        this.bytes(data);
        this.byte(0);
        break;
      }
      case 'g': {
        const data = Buffer.from(value, 'latin1');
        this.byte(data.length);
        this.bytes(data);
        this.byte(0);
        break;
      }
      case 'v': {
        const [signature, inner] = value;
        this.write('g', signature);
        this.write(signature, inner);
        break;
      }
      case 'a': {
        const element = type.slice(1);
        this.u32(0);
        const at = this.length - 4;
        this.align(alignment(element));
        const start = this.length;
        const items = element[0] === '{' && !Array.isArray(value) ? Object.entries(value) : value;
        for (const item of items) this.write(element, item);
        this.patchU32(at, this.length - start);
        break;
      }
      case '(': case '{': {
        this.align(8);
        splitTypes(type.slice(1, -1)).forEach((inner, i) => this.write(inner, value[i]));
        break;
      }
      default:
        throw new Error(`cannot write the type ${type}`);
    }
  }

  writeAll(signature, values) {
    splitTypes(signature).forEach((type, i) => this.write(type, values[i]));
  }

  get buffer() {
    return this.#buffer.subarray(0, this.length);
  }
}

class Reader {
  constructor(buffer, offset = 0) {
    this.buffer = buffer;
    this.offset = offset;
  }

  align(n) {
    while (this.offset % n) this.offset++;
  }

  u32() {
    this.align(4);
    const value = this.buffer.readUInt32LE(this.offset);
    this.offset += 4;
    return value;
  }

  read(type) {
    const b = this.buffer;
    switch (type[0]) {
      case 'y': return b[this.offset++];
      case 'b': return this.u32() !== 0;
      case 'u': return this.u32();
      case 'i': { this.align(4); const v = b.readInt32LE(this.offset); this.offset += 4; return v; }
      case 'n': { this.align(2); const v = b.readInt16LE(this.offset); this.offset += 2; return v; }
      case 'q': { this.align(2); const v = b.readUInt16LE(this.offset); this.offset += 2; return v; }
      case 'x': { this.align(8); const v = b.readBigInt64LE(this.offset); this.offset += 8; return v; }
      case 't': { this.align(8); const v = b.readBigUInt64LE(this.offset); this.offset += 8; return v; }
      case 'd': { this.align(8); const v = b.readDoubleLE(this.offset); this.offset += 8; return v; }
      case 's': case 'o': {
        const length = this.u32();
        const text = b.toString('utf8', this.offset, this.offset + length);
        this.offset += length + 1;
        return text;
      }
      case 'g': {
        const length = b[this.offset++];
        const text = b.toString('latin1', this.offset, this.offset + length);
        this.offset += length + 1;
        return text;
      }
      case 'v': {
        const signature = this.read('g');
        return this.read(signature);
      }
      case 'a': {
        const element = type.slice(1);
        const length = this.u32();
        this.align(alignment(element));
        const end = this.offset + length;
        const items = [];
        while (this.offset < end) items.push(this.read(element));
        return element[0] === '{' ? Object.fromEntries(items) : items;
      }
      case '(': case '{': {
        this.align(8);
        return splitTypes(type.slice(1, -1)).map((inner) => this.read(inner));
      }
      default:
        throw new Error(`cannot read the type ${type}`);
    }
  }

  readAll(signature) {
    return splitTypes(signature).map((type) => this.read(type));
  }
}

function encodeMessage({ type, flags = 0, serial, fields, signature = '', body = [] }) {
  const bodyWriter = new Writer();
  bodyWriter.writeAll(signature, body);
  const headerFields = Object.entries(fields)
    .filter(([, value]) => value !== undefined)
    .map(([code, value]) => {
      const number = Number(code);
      const kind = number === FIELD.Path ? 'o' : number === FIELD.ReplySerial ? 'u' : number === FIELD.Signature ? 'g' : 's';
      return [number, [kind, value]];
    });
  if (signature) headerFields.push([FIELD.Signature, ['g', signature]]);
  const writer = new Writer();
  writer.byte('l'.charCodeAt(0));
  writer.byte(type);
  writer.byte(flags);
  writer.byte(1);
  writer.u32(bodyWriter.length);
  writer.u32(serial);
  writer.write('a(yv)', headerFields);
  writer.align(8);
  writer.bytes(bodyWriter.buffer);
  return Buffer.from(writer.buffer);
}

// One complete message at the start of `buffer`: { message, size }, or null
// while it is incomplete.
function decodeMessage(buffer) {
  if (buffer.length < 16) return null;
  if (buffer[0] !== 'l'.charCodeAt(0)) throw new Error('big-endian D-Bus messages are not supported');
  const bodyLength = buffer.readUInt32LE(4);
  const fieldsLength = buffer.readUInt32LE(12);
  const bodyStart = 16 + fieldsLength + ((8 - ((16 + fieldsLength) % 8)) % 8);
  const size = bodyStart + bodyLength;
  if (buffer.length < size) return null;
  const reader = new Reader(buffer.subarray(0, size));
  reader.offset = 12;
  const fields = Object.fromEntries(reader.read('a(yv)'));
  const signature = fields[FIELD.Signature] ?? '';
  const body = new Reader(buffer.subarray(0, size), bodyStart).readAll(signature);
  return {
    size,
    message: {
      type: buffer[1],
      flags: buffer[2],
      serial: buffer.readUInt32LE(8),
      path: fields[FIELD.Path],
      interface: fields[FIELD.Interface],
      member: fields[FIELD.Member],
      errorName: fields[FIELD.ErrorName],
      replySerial: fields[FIELD.ReplySerial],
      sender: fields[FIELD.Sender],
      signature,
      body,
    },
  };
}

function socketPath(address) {
  for (const entry of address.split(';')) {
    const [transport, params] = entry.split(/:(.*)/s);
    if (transport !== 'unix' || !params) continue;
    for (const param of params.split(',')) {
      const [key, value] = param.split(/=(.*)/s);
      if (key === 'path') return decodeURIComponent(value);
    }
  }
  throw new Error(`no unix:path= in the bus address ${address}`);
}

export class DBusConnection {
  #socket;
  #buffer = Buffer.alloc(0);
  #serial = 0;
  #pending = new Map();
  #listeners = new Set();

  static async connect(address) {
    const socket = net.createConnection(socketPath(address));
    await new Promise((resolve, reject) => {
      socket.once('connect', resolve);
      socket.once('error', reject);
    });
    const uid = Buffer.from(String(process.getuid())).toString('hex');
    socket.write(Buffer.concat([Buffer.from([0]), Buffer.from(`AUTH EXTERNAL ${uid}\r\n`)]));
    const answer = await new Promise((resolve, reject) => {
      let text = '';
      const onData = (chunk) => {
        text += chunk.toString('latin1');
        if (!text.includes('\r\n')) return;
        socket.off('data', onData);
        resolve(text);
      };
      socket.on('data', onData);
      socket.once('error', reject);
    });
    if (!answer.startsWith('OK ')) throw new Error(`D-Bus authentication refused: ${answer.trim()}`);
    socket.write('BEGIN\r\n');
    const connection = new DBusConnection(socket);
    await connection.call({ destination: 'org.freedesktop.DBus', path: '/org/freedesktop/DBus',
                            interface: 'org.freedesktop.DBus', member: 'Hello' });
    return connection;
  }

  constructor(socket) {
    this.#socket = socket;
    socket.on('data', (chunk) => {
      this.#buffer = Buffer.concat([this.#buffer, chunk]);
      for (let decoded = decodeMessage(this.#buffer); decoded; decoded = decodeMessage(this.#buffer)) {
        this.#buffer = this.#buffer.subarray(decoded.size);
        this.#dispatch(decoded.message);
      }
    });
    const failAll = (error) => {
      for (const waiter of this.#pending.values()) waiter.reject(error);
      this.#pending.clear();
    };
    socket.on('error', failAll);
    socket.on('close', () => failAll(new Error('D-Bus connection closed')));
  }

  #dispatch(message) {
    if (message.type === TYPE.MethodReturn || message.type === TYPE.Error) {
      const waiter = this.#pending.get(message.replySerial);
      if (!waiter) return;
      this.#pending.delete(message.replySerial);
      if (message.type === TYPE.Error) waiter.reject(new Error(`${message.errorName}: ${message.body[0] ?? ''}`));
      else waiter.resolve(message.body);
      return;
    }
    for (const listener of this.#listeners) listener(message);
  }

  #send(message) {
    this.#serial += 1;
    this.#socket.write(encodeMessage({ ...message, serial: this.#serial }));
    return this.#serial;
  }

  // Method calls and signals addressed to this connection, or matched by its rules.
  onMessage(listener) {
    this.#listeners.add(listener);
  }

  call({ destination, path, interface: iface, member, signature = '', body = [] }) {
    return new Promise((resolve, reject) => {
      const serial = this.#send({
        type: TYPE.MethodCall,
        fields: { [FIELD.Path]: path, [FIELD.Interface]: iface, [FIELD.Member]: member, [FIELD.Destination]: destination },
        signature,
        body,
      });
      this.#pending.set(serial, { resolve, reject });
    });
  }

  reply(call, signature = '', body = []) {
    if (call.flags & NO_REPLY_EXPECTED) return;
    this.#send({
      type: TYPE.MethodReturn,
      fields: { [FIELD.ReplySerial]: call.serial, [FIELD.Destination]: call.sender },
      signature,
      body,
    });
  }

  replyError(call, name, text) {
    if (call.flags & NO_REPLY_EXPECTED) return;
    this.#send({
      type: TYPE.Error,
      fields: { [FIELD.ErrorName]: name, [FIELD.ReplySerial]: call.serial, [FIELD.Destination]: call.sender },
      signature: 's',
      body: [text],
    });
  }

  bus(member, signature, body) {
    return this.call({ destination: 'org.freedesktop.DBus', path: '/org/freedesktop/DBus',
                       interface: 'org.freedesktop.DBus', member, signature, body });
  }

  close() {
    this.#socket.destroy();
  }
}

const NOTIFICATIONS = 'org.freedesktop.Notifications';
const PRIMARY_OWNER = 1;
const DO_NOT_QUEUE = 4;

export async function startNotificationService(address, { capabilities = ['body'] } = {}) {
  const connection = await DBusConnection.connect(address);
  const service = {
    capabilities,
    notifications: [],
    badges: [],
    close: () => connection.close(),
  };
  connection.onMessage((message) => {
    if (message.type === TYPE.Signal) {
      if (message.interface === 'com.canonical.Unity.LauncherEntry' && message.member === 'Update') {
        const [appUri, properties] = message.body;
        service.badges.push({ path: message.path, appUri, properties });
      }
      return;
    }
    if (message.type !== TYPE.MethodCall) return;
    if (message.path !== '/org/freedesktop/Notifications' || (message.interface && message.interface !== NOTIFICATIONS)) {
      connection.replyError(message, 'org.freedesktop.DBus.Error.UnknownMethod', `${message.interface}.${message.member}`);
      return;
    }
    switch (message.member) {
      case 'GetCapabilities':
        // null: a server that cannot tell.
        if (service.capabilities === null) connection.replyError(message, 'org.freedesktop.DBus.Error.Failed', 'no answer');
        else connection.reply(message, 'as', [service.capabilities]);
        break;
      case 'GetServerInformation':
        connection.reply(message, 'ssss', ['test-notifications', 'vorn-e2e', '1.0', '1.2']);
        break;
      case 'Notify': {
        const [appName, replacesId, icon, summary, body, actions, hints, timeout] = message.body;
        service.notifications.push({ appName, replacesId, icon, summary, body, actions, hints, timeout });
        connection.reply(message, 'u', [service.notifications.length]);
        break;
      }
      case 'CloseNotification':
        connection.reply(message);
        break;
      default:
        connection.replyError(message, 'org.freedesktop.DBus.Error.UnknownMethod', message.member);
    }
  });
  const [owned] = await connection.bus('RequestName', 'su', [NOTIFICATIONS, DO_NOT_QUEUE]);
  if (owned !== PRIMARY_OWNER) throw new Error(`${NOTIFICATIONS} is owned by another client`);
  await connection.bus('AddMatch', 's', ["type='signal',interface='com.canonical.Unity.LauncherEntry'"]);
  return service;
}
