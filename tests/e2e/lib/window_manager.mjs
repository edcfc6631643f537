// A small window manager for the test display: it maps and configures
// windows as their clients ask, and records the window-state requests that
// clients send to the root window (_NET_WM_STATE), among them the request
// for attention (_NET_WM_STATE_DEMANDS_ATTENTION) that Qt's QApplication::alert
// makes. It holds the root window's redirection, as any window manager does,
// so it must run before the application maps its windows.
//
//   const wm = await startWindowManager(display);
//   wm.stateRequests   // in order: [{ window, action: 'add' | 'remove' | 'toggle', atoms: ['_NET_WM_STATE_...'] }]
//   wm.close();
import { X11Connection } from './x11.mjs';

const EVENT = { MapRequest: 20, ConfigureRequest: 23, ClientMessage: 33 };
const MASK = { SubstructureNotify: 1 << 19, SubstructureRedirect: 1 << 20 };
const ACTIONS = ['remove', 'add', 'toggle'];

export async function startWindowManager(display) {
  const x = await X11Connection.open(display);
  const stateAtom = await x.atom('_NET_WM_STATE');
  const stateRequests = [];
  let recorded = Promise.resolve();
  const record = async (packet) => {
    const names = [];
    for (const atom of [packet.readUInt32LE(16), packet.readUInt32LE(20)]) {
      if (atom !== 0) names.push(await x.atomName(atom));
    }
    stateRequests.push({ window: packet.readUInt32LE(4), action: ACTIONS[packet.readUInt32LE(12)] ?? 'unknown', atoms: names });
  };
  x.onEvent((code, packet) => {
    if (code === EVENT.MapRequest) {
      x.mapWindow(packet.readUInt32LE(8));
    } else if (code === EVENT.ConfigureRequest) {
      // Granted as asked: x, y, width, height, border width, sibling, stack mode.
      const mask = packet.readUInt16LE(26);
      const fields = [
        packet.readInt16LE(16), packet.readInt16LE(18), packet.readUInt16LE(20), packet.readUInt16LE(22),
        packet.readUInt16LE(24), packet.readUInt32LE(12), packet[1],
      ];
      x.configureWindow(packet.readUInt32LE(8), mask, fields.filter((_, bit) => mask & (1 << bit)));
    } else if (code === EVENT.ClientMessage && packet.readUInt32LE(8) === stateAtom) {
      // Recorded in the order of arrival, though atom names take a round trip.
      recorded = recorded.then(() => record(packet));
    }
  });
  await x.selectEvents(x.root, MASK.SubstructureRedirect | MASK.SubstructureNotify);
  return {
    stateRequests,
    close() {
      x.close();
    },
  };
}
