// A test discovery server: HTTPS on 127.0.0.1 with a random port, answering
// every request with the answer set by the test (by default a VORN web
// platform whose backend is up), and recording every connection and request.
//
//   const issued = await ca.issue('discovery', { hosts: ['127.0.0.1'] });
//   const discovery = await startDiscoveryServer({ cert: issued.certPem, key: issued.keyPem });
//   discovery.origin                       // "https://127.0.0.1:PORT"
//   discovery.address                      // "127.0.0.1:PORT", as a user types it
//   discovery.answer({ body: discoveryBody({ backend_reachable: false }) });
//   discovery.answer({ status: 503, headDelay: 200 });
//   discovery.answer({ silent: true });    // reads the request, never answers
//   discovery.answer({ stall: true });     // the head and part of the body, then nothing
//   discovery.answer({ closeAfterHandshake: true });
//   discovery.requests                     // [{ method, path, httpVersion, rawHeaders }]
//   discovery.connections                  // TCP connections accepted
//   await discovery.close();
import https from 'node:https';
import { once } from 'node:events';

// The JSON body of a discovery answer.
export function discoveryBody({ service = 'vorn-web', reachable = true, backend_reachable = true } = {}) {
  return JSON.stringify({ service, reachable, backend_reachable });
}

const DEFAULT_ANSWER = Object.freeze({
  status: 200,
  headers: { 'content-type': 'application/json' },
  body: undefined, // discoveryBody()
  headDelay: 0,
  bodyDelay: 0,
  stall: false,
  silent: false,
  closeAfterHandshake: false,
});

export async function startDiscoveryServer({ cert, key, host = '127.0.0.1' }) {
  const requests = [];
  const sockets = new Set();
  const timers = new Set();
  let current = { ...DEFAULT_ANSWER };
  let connections = 0;

  const later = (ms, action) => {
    if (ms <= 0) return action();
    const timer = setTimeout(() => {
      timers.delete(timer);
      action();
    }, ms);
    timers.add(timer);
  };

  const server = https.createServer({ cert, key }, (request, response) => {
    requests.push({
      method: request.method,
      path: request.url,
      httpVersion: request.httpVersion,
      rawHeaders: request.rawHeaders,
    });
    const answer = current;
    if (answer.silent) return;
    const body = Buffer.from(answer.body ?? discoveryBody());
    later(answer.headDelay, () => {
      if (answer.stall) {
        response.writeHead(answer.status, { ...answer.headers, 'content-length': body.length + 4096 });
        response.write(body);
        return;
      }
      response.writeHead(answer.status, { ...answer.headers, 'content-length': body.length });
      if (answer.bodyDelay > 0) response.flushHeaders();
      later(answer.bodyDelay, () => response.end(body));
    });
  });
  server.on('connection', (socket) => {
    connections += 1;
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  server.on('secureConnection', (socket) => {
    if (current.closeAfterHandshake) socket.destroy();
  });
  server.listen(0, host);
  await once(server, 'listening');
  const { port } = server.address();

  return {
    port,
    origin: `https://${host}:${port}`,
    address: `${host}:${port}`,
    requests,
    get connections() {
      return connections;
    },
    // The answer to every later request: any of status, headers, body,
    // headDelay, bodyDelay (ms), stall, silent, closeAfterHandshake.
    answer(options = {}) {
      current = { ...DEFAULT_ANSWER, ...options };
    },
    async close() {
      for (const timer of timers) clearTimeout(timer);
      for (const socket of sockets) socket.destroy();
      server.close();
      await once(server, 'close');
    },
  };
}
