// A minimal X11 protocol client over the display's local socket: enough to
// list the top-level windows of a process and read their geometry (or their
// frames, under a window manager that frames them), to ask
// one of them to close the way a window manager does (WM_DELETE_WINDOW), to
// move the keyboard focus, to type keys through the XTEST extension and to
// act as a small window manager (window_manager.mjs), with no package needed.
import net from 'node:net';

const OPCODE = {
  GetWindowAttributes: 3,
  ChangeWindowAttributes: 2,
  MapWindow: 8,
  ConfigureWindow: 12,
  GetGeometry: 14,
  QueryTree: 15,
  InternAtom: 16,
  GetAtomName: 17,
  GetProperty: 20,
  SendEvent: 25,
  SetInputFocus: 42,
  GetInputFocus: 43,
  QueryExtension: 98,
  GetKeyboardMapping: 101,
};
const XTEST_FAKE_INPUT = 2;
const KEY_PRESS = 2;
const KEY_RELEASE = 3;
const CW_EVENT_MASK = 0x800;
// Keysyms of the keys the tests type.
export const KEYSYM = { Control_L: 0xffe3, equal: 0x3d, minus: 0x2d, comma: 0x2c, 0: 0x30, a: 0x61, r: 0x72 };
const ANY_PROPERTY_TYPE = 0;
const CLIENT_MESSAGE = 33;
const MAP_STATE_VIEWABLE = 2;

const pad4 = (n) => (4 - (n % 4)) % 4;

export class X11Connection {
  static async open(display) {
    const socket = net.createConnection(`/tmp/.X11-unix/X${display}`);
    await new Promise((resolve, reject) => {
      socket.once('connect', resolve);
      socket.once('error', reject);
    });
    const connection = new X11Connection(socket);
    await connection.#handshake();
    return connection;
  }

  #socket;
  #buffer = Buffer.alloc(0);
  #sequence = 0;
  #pending = new Map(); // sequence -> { resolve, reject }
  #setup = null;
  #atoms = new Map();
  #eventListeners = new Set();

  constructor(socket) {
    this.#socket = socket;
    socket.on('data', (chunk) => {
      this.#buffer = Buffer.concat([this.#buffer, chunk]);
      this.#drain();
    });
    socket.on('error', (error) => this.#failAll(error));
    socket.on('close', () => this.#failAll(new Error('X11 connection closed')));
  }

  close() {
    this.#socket.destroy();
  }

  get root() {
    return this.#setup.root;
  }

  #failAll(error) {
    for (const { reject } of this.#pending.values()) reject(error);
    this.#pending.clear();
    if (this.#setup === null && this.#onSetup) this.#onSetup.reject(error);
  }

  #onSetup = null;

  #handshake() {
    // Little-endian, protocol 11.0, no authorisation (the test display accepts local clients).
    const request = Buffer.alloc(12);
    request.write('l', 0, 'latin1');
    request.writeUInt16LE(11, 2);
    request.writeUInt16LE(0, 4);
    this.#socket.write(request);
    return new Promise((resolve, reject) => {
      this.#onSetup = { resolve, reject };
    });
  }

  #drain() {
    if (this.#setup === null) {
      if (this.#buffer.length < 8) return;
      const total = 8 + this.#buffer.readUInt16LE(6) * 4;
      if (this.#buffer.length < total) return;
      const reply = this.#buffer.subarray(0, total);
      this.#buffer = this.#buffer.subarray(total);
      if (reply[0] !== 1) {
        const reason = reply.subarray(8, 8 + reply[1]).toString('latin1');
        this.#onSetup.reject(new Error(`X11 connection refused: ${reason}`));
        return;
      }
      const vendorLength = reply.readUInt16LE(24);
      const formats = reply[29];
      const screens = 40 + vendorLength + pad4(vendorLength) + formats * 8;
      this.#setup = {
        root: reply.readUInt32LE(screens),
        minKeycode: reply[34],
        maxKeycode: reply[35],
      };
      this.#onSetup.resolve();
    }
    while (this.#buffer.length >= 32) {
      const kind = this.#buffer[0];
      const total = kind === 1 ? 32 + this.#buffer.readUInt32LE(4) * 4 : 32;
      if (this.#buffer.length < total) return;
      const packet = this.#buffer.subarray(0, total);
      this.#buffer = this.#buffer.subarray(total);
      if (kind > 1) {
        // An event (the high bit marks one sent by a client).
        for (const listener of this.#eventListeners) listener(kind & 0x7f, Buffer.from(packet));
        continue;
      }
      const sequence = packet.readUInt16LE(2);
      const waiter = this.#pending.get(sequence);
      if (!waiter) continue;
      this.#pending.delete(sequence);
      if (kind === 0) {
        waiter.reject(new Error(`X11 error ${packet[1]} for request ${packet[10]}`));
      } else {
        waiter.resolve(packet);
      }
    }
  }

  // Sends a request; `expectsReply` requests resolve with their reply packet.
  #request(opcode, data, body, expectsReply) {
    const length = 4 + body.length + pad4(body.length);
    const request = Buffer.alloc(length);
    request[0] = opcode;
    request[1] = data;
    request.writeUInt16LE(length / 4, 2);
    body.copy(request, 4);
    this.#sequence = (this.#sequence + 1) & 0xffff;
    const sequence = this.#sequence;
    this.#socket.write(request);
    if (!expectsReply) return Promise.resolve();
    return new Promise((resolve, reject) => this.#pending.set(sequence, { resolve, reject }));
  }

  // Events as they arrive: listener(code, packet of 32 bytes).
  onEvent(listener) {
    this.#eventListeners.add(listener);
    return () => this.#eventListeners.delete(listener);
  }

  // A round trip: every request sent before it has been handled.
  async sync() {
    await this.children(this.root);
  }

  async atom(name) {
    if (this.#atoms.has(name)) return this.#atoms.get(name);
    const bytes = Buffer.from(name, 'latin1');
    const body = Buffer.alloc(4 + bytes.length);
    body.writeUInt16LE(bytes.length, 0);
    bytes.copy(body, 4);
    const reply = await this.#request(OPCODE.InternAtom, 0, body, true);
    const atom = reply.readUInt32LE(8);
    this.#atoms.set(name, atom);
    return atom;
  }

  async atomName(atom) {
    for (const [name, value] of this.#atoms) if (value === atom) return name;
    const body = Buffer.alloc(4);
    body.writeUInt32LE(atom, 0);
    const reply = await this.#request(OPCODE.GetAtomName, 0, body, true);
    const name = reply.subarray(32, 32 + reply.readUInt16LE(8)).toString('latin1');
    this.#atoms.set(name, atom);
    return name;
  }

  async children(window) {
    const body = Buffer.alloc(4);
    body.writeUInt32LE(window, 0);
    const reply = await this.#request(OPCODE.QueryTree, 0, body, true);
    const count = reply.readUInt16LE(16);
    const ids = [];
    for (let i = 0; i < count; i++) ids.push(reply.readUInt32LE(32 + i * 4));
    return ids;
  }

  // The property's raw value and format, or null when the window lacks it.
  async property(window, name) {
    const body = Buffer.alloc(20);
    body.writeUInt32LE(window, 0);
    body.writeUInt32LE(await this.atom(name), 4);
    body.writeUInt32LE(ANY_PROPERTY_TYPE, 8);
    body.writeUInt32LE(0, 12);
    body.writeUInt32LE(1 << 16, 16);
    const reply = await this.#request(OPCODE.GetProperty, 0, body, true);
    const format = reply[1];
    if (format === 0) return null;
    const items = reply.readUInt32LE(16);
    return { format, value: reply.subarray(32, 32 + items * (format / 8)) };
  }

  async viewable(window) {
    const body = Buffer.alloc(4);
    body.writeUInt32LE(window, 0);
    const reply = await this.#request(OPCODE.GetWindowAttributes, 0, body, true);
    return reply[26] === MAP_STATE_VIEWABLE;
  }

  // The window's position in its parent (the root, for a top-level window
  // of a window manager that does not frame windows), its size and the
  // width of its X border (drawn outside that size).
  async geometry(window) {
    const body = Buffer.alloc(4);
    body.writeUInt32LE(window, 0);
    const reply = await this.#request(OPCODE.GetGeometry, 0, body, true);
    return {
      x: reply.readInt16LE(12),
      y: reply.readInt16LE(14),
      width: reply.readUInt16LE(16),
      height: reply.readUInt16LE(18),
      border: reply.readUInt16LE(20),
    };
  }

  // The windows of clients that a reparenting window manager put in frames:
  // for each top-level frame (a child of the root), the client window inside
  // it that has a title, with the frame's whole outer rectangle on the
  // screen, X border included.
  async framedWindows() {
    const result = [];
    for (const frame of await this.children(this.root)) {
      if (!(await this.viewable(frame))) continue;
      const client = await this.#titledDescendant(frame, 3);
      if (client === null) continue;
      const { x, y, width, height, border } = await this.geometry(frame);
      result.push({
        ...client,
        frame: { x, y, width: width + 2 * border, height: height + 2 * border },
      });
    }
    return result;
  }

  async #titledDescendant(window, depth) {
    for (const id of await this.children(window)) {
      const { title, pid } = await this.#identity(id);
      if (title !== null && pid !== null) return { id, title, pid };
      if (depth > 1) {
        const found = await this.#titledDescendant(id, depth - 1);
        if (found !== null) return found;
      }
    }
    return null;
  }

  // Top-level windows (children of the root) with their title, process id and
  // whether they are shown.
  async topLevelWindows() {
    const result = [];
    for (const id of await this.children(this.root)) {
      result.push({ id, ...(await this.#identity(id)), viewable: await this.viewable(id) });
    }
    return result;
  }

  // A window's title and the process id of its client (null where unset).
  async #identity(id) {
    const name = (await this.property(id, '_NET_WM_NAME')) ?? (await this.property(id, 'WM_NAME'));
    const pid = await this.property(id, '_NET_WM_PID');
    return {
      title: name ? name.value.toString(name.format === 8 ? 'utf8' : 'latin1') : null,
      pid: pid && pid.format === 32 ? pid.value.readUInt32LE(0) : null,
    };
  }

  // Selects the events this client receives for a window (its event mask).
  async selectEvents(window, eventMask) {
    const body = Buffer.alloc(12);
    body.writeUInt32LE(window, 0);
    body.writeUInt32LE(CW_EVENT_MASK, 4);
    body.writeUInt32LE(eventMask, 8);
    await this.#request(OPCODE.ChangeWindowAttributes, 0, body, false);
    await this.sync();
  }

  mapWindow(window) {
    const body = Buffer.alloc(4);
    body.writeUInt32LE(window, 0);
    return this.#request(OPCODE.MapWindow, 0, body, false);
  }

  // values: the 32-bit values of the bits set in valueMask, in bit order.
  configureWindow(window, valueMask, values) {
    const body = Buffer.alloc(8 + values.length * 4);
    body.writeUInt32LE(window, 0);
    body.writeUInt16LE(valueMask, 4);
    values.forEach((value, i) => body.writeUInt32LE(value >>> 0, 8 + i * 4));
    return this.#request(OPCODE.ConfigureWindow, 0, body, false);
  }

  // Gives the keyboard focus to a window (0: to nobody).
  async setInputFocus(window) {
    const body = Buffer.alloc(8);
    body.writeUInt32LE(window, 0);
    body.writeUInt32LE(0, 4); // CurrentTime
    await this.#request(OPCODE.SetInputFocus, 1 /* RevertToPointerRoot */, body, false);
    await this.sync();
  }

  async inputFocus() {
    const reply = await this.#request(OPCODE.GetInputFocus, 0, Buffer.alloc(0), true);
    return reply.readUInt32LE(8);
  }

  async #extensionOpcode(name) {
    const bytes = Buffer.from(name, 'latin1');
    const body = Buffer.alloc(4 + bytes.length);
    body.writeUInt16LE(bytes.length, 0);
    bytes.copy(body, 4);
    const reply = await this.#request(OPCODE.QueryExtension, 0, body, true);
    if (!reply[8]) throw new Error(`the X server lacks the ${name} extension`);
    return reply[9];
  }

  async #keycode(keysym) {
    const { minKeycode, maxKeycode } = this.#setup;
    const body = Buffer.alloc(4);
    body[0] = minKeycode;
    body[1] = maxKeycode - minKeycode + 1;
    const reply = await this.#request(OPCODE.GetKeyboardMapping, 0, body, true);
    const perKeycode = reply[1];
    for (let code = minKeycode; code <= maxKeycode; code++) {
      for (let i = 0; i < perKeycode; i++) {
        if (reply.readUInt32LE(32 + ((code - minKeycode) * perKeycode + i) * 4) === keysym) return code;
      }
    }
    throw new Error(`no key gives the keysym 0x${keysym.toString(16)}`);
  }

  // Presses (`down` true) or releases a key through XTEST, as the keyboard
  // does; the X server repeats a key held down as its keyboard settings say.
  async #fakeKey(keysym, down) {
    const xtest = await this.#extensionOpcode('XTEST');
    const body = Buffer.alloc(32);
    body[0] = down ? KEY_PRESS : KEY_RELEASE;
    body[1] = await this.#keycode(keysym);
    body.writeUInt32LE(0, 4); // CurrentTime
    body.writeUInt32LE(this.root, 8);
    await this.#request(xtest, XTEST_FAKE_INPUT, body, false);
  }

  // Types a key combination through XTEST, as the keyboard would: the keys
  // pressed in order, then released in reverse order.
  async typeKeys(keysyms) {
    for (const keysym of keysyms) await this.#fakeKey(keysym, true);
    for (const keysym of [...keysyms].reverse()) await this.#fakeKey(keysym, false);
    await this.sync();
  }

  // Holds a key down for `ms` milliseconds, then releases it.
  async holdKey(keysym, ms) {
    await this.#fakeKey(keysym, true);
    await this.sync();
    await new Promise((resolve) => setTimeout(resolve, ms));
    await this.#fakeKey(keysym, false);
    await this.sync();
  }

  // What a window manager sends when the user closes a window.
  async requestClose(window) {
    const body = Buffer.alloc(40);
    body.writeUInt32LE(window, 0); // destination
    body.writeUInt32LE(0, 4); // event mask: the window's owner receives it
    const event = body.subarray(8);
    event[0] = CLIENT_MESSAGE;
    event[1] = 32; // format
    event.writeUInt32LE(window, 4);
    event.writeUInt32LE(await this.atom('WM_PROTOCOLS'), 8);
    event.writeUInt32LE(await this.atom('WM_DELETE_WINDOW'), 12);
    event.writeUInt32LE(0, 16); // CurrentTime
    await this.#request(OPCODE.SendEvent, 0, body, false);
    // A round trip makes sure the server has handled the event.
    await this.children(this.root);
  }
}
