// A plain HTTP proxy on 127.0.0.1 that forwards nothing: it answers every
// request with a small page of its own and records the address asked for.
// Given to the web engine (--proxy-server), it stands for the whole network
// outside the machine: loopback addresses bypass a proxy, everything else
// reaches this one and goes no further.
//
//   const proxy = await startRecordingProxy();
//   launchApp({ chromiumFlags: [proxy.flag] });
//   proxy.requests        // ['http://xn--a.test/agenda/', ...]
//   await proxy.close();
import http from 'node:http';
import { once } from 'node:events';

export const FOREIGN_TITLE = 'Page étrangère';

export async function startRecordingProxy() {
  const requests = [];
  const server = http.createServer((request, response) => {
    requests.push(request.url);
    response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
    response.end(`<!doctype html><meta charset="utf-8"><title>${FOREIGN_TITLE}</title><h1>${FOREIGN_TITLE}</h1>`);
  });
  // An https address asks for a tunnel: refused, but recorded too.
  server.on('connect', (request, socket) => {
    requests.push(`CONNECT ${request.url}`);
    socket.end('HTTP/1.1 403 Forbidden\r\n\r\n');
  });
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  const { port } = server.address();
  return {
    requests,
    flag: `--proxy-server=http://127.0.0.1:${port}`,
    async close() {
      server.closeAllConnections();
      server.close();
      await once(server, 'close');
    },
  };
}
