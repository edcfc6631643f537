// A test update server: HTTPS on 127.0.0.1 with a random port (certificate
// of the test CA), answering the update check of version 1.1.0 and serving
// packages, each test setting what it answers; every request is recorded.
//
//   const updates = await startUpdateServer({ cert, key });
//   updates.origin                                   // "https://127.0.0.1:PORT"
//   updates.answerCheck({ status: 200, json: {...} }) // or { status: 204 }
//   updates.publish('/setup.exe', bytes)             // a package
//   updates.publish('/slow.exe', bytes, { holdAfter: n }) // its first n bytes, then
//   updates.release('/slow.exe')                      // the rest, once released
//   updates.publishFile('/big.exe', file, size)       // a package read from a file
//   updates.served(CHECK_PATH)                        // requests of a path
//   await updates.close();
import https from 'node:https';
import { once } from 'node:events';
import { createReadStream } from 'node:fs';

export const CHECK_PATH = '/api/v1/apps/updates/agenda/windows/x86_64/1.1.0/';

export async function startUpdateServer({ cert, key, host = '127.0.0.1' }) {
  const requests = [];
  const packages = new Map();
  const held = new Map();
  let check = { status: 204 };

  const server = https.createServer({ cert, key }, (request, response) => {
    const address = new URL(request.url, `https://${host}`);
    requests.push({ method: request.method, path: address.pathname, headers: request.headers });
    if (address.pathname === CHECK_PATH) {
      const body = check.json === undefined ? '' : JSON.stringify(check.json);
      response.writeHead(check.status, { 'content-type': 'application/json', 'content-length': Buffer.byteLength(body) });
      response.end(body);
      return;
    }
    const published = packages.get(address.pathname);
    if (!published) {
      response.writeHead(404, { 'content-length': 0 });
      response.end();
      return;
    }
    const { bytes, holdAfter, file, size } = published;
    response.writeHead(200, { 'content-type': 'application/octet-stream', 'content-length': file ? size : bytes.length });
    if (file) {
      createReadStream(file).pipe(response);
    } else if (holdAfter === undefined) {
      response.end(bytes);
    } else {
      response.write(bytes.subarray(0, holdAfter));
      held.set(address.pathname, () => response.end(bytes.subarray(holdAfter)));
    }
  });
  server.listen(0, host);
  await once(server, 'listening');
  const origin = `https://${host}:${server.address().port}`;

  return {
    origin,
    url: (path) => origin + path,
    requests,
    served: (path) => requests.filter((r) => r.path === path),
    answerCheck(answer) {
      check = answer;
    },
    publish(path, bytes, { holdAfter } = {}) {
      packages.set(path, { bytes: Buffer.from(bytes), holdAfter });
    },
    // Sends the rest of a held package (true), or nothing when none is held.
    release(path) {
      const rest = held.get(path);
      held.delete(path);
      rest?.();
      return Boolean(rest);
    },
    publishFile(path, file, size) {
      packages.set(path, { file, size });
    },
    async close() {
      server.closeAllConnections();
      server.close();
      await once(server, 'close');
    },
  };
}
