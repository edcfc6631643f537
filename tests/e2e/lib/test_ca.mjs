// Certificate authorities for the end-to-end tests, used with the openssl
// command-line tool: a throw-away CA, or the build's own test CA, and server
// certificates for localhost and 127.0.0.1 (or other names) signed by it.
// `trustInNss` adds a CA to the NSS database of a test home ($HOME/.pki/nssdb),
// which Qt WebEngine's Chromium consults, so pages served with these
// certificates load without warnings.
//
//   const ca = await createTestCa(dir);
//   const server = await ca.issue('server');            // { cert, key } file paths
//   await trustInNss(app.home, ca.certFile);              // before the launch
//   https.createServer({ cert: await readFile(server.cert), key: ... })
//
// The discovery probe trusts only the roots built into the program: in a test
// build, the build's test CA (`buildTestCa`), made by scripts/test-ca.
import { execFile } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { access, mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';

// A tool that waits for input it will never get is ended after a minute.
const run = (file, args, options = {}) => promisify(execFile)(file, args, { timeout: 60000, ...options });

async function openssl(args, cwd) {
  try {
    return await run('openssl', args, { cwd });
  } catch (error) {
    throw new Error(`openssl ${args[0]} failed: ${error.stderr || error.message}`);
  }
}

// Creates the CA in `dir` (created when missing). Its key never leaves `dir`.
export async function createTestCa(dir, { name = 'VORN Test CA', days = 2 } = {}) {
  await mkdir(dir, { recursive: true });
  const certFile = path.join(dir, 'ca.pem');
  const keyFile = path.join(dir, 'ca.key');
  await openssl(
    [
      'req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
      '-keyout', keyFile, '-out', certFile, '-days', String(days), '-subj', `/CN=${name}`,
      '-addext', 'basicConstraints=critical,CA:TRUE',
      '-addext', 'keyUsage=critical,keyCertSign,cRLSign',
    ],
    dir
  );
  return issuerOf({ certFile, keyFile, dir, days });
}

// The build's test CA: VORN_TEST_CA (set by CTest to VORN_EXTRA_ROOTS) names
// its certificate, and its key lies beside it as ca.key. Certificates it
// issues are written to `dir`.
export async function buildTestCa(dir, { days = 2 } = {}) {
  const certFile = process.env.VORN_TEST_CA;
  if (!certFile) {
    throw new Error('VORN_TEST_CA is not set: build with scripts/build, which makes the test CA and ' +
      'passes it to CMake as VORN_EXTRA_ROOTS, and run the tests through CTest');
  }
  const keyFile = path.join(path.dirname(certFile), 'ca.key');
  await access(keyFile).catch(() => {
    throw new Error(`the key of the build's test CA is missing: ${keyFile} (made by scripts/test-ca)`);
  });
  await mkdir(dir, { recursive: true });
  return issuerOf({ certFile, keyFile, dir, days });
}

function issuerOf({ certFile, keyFile, dir, days }) {
  return {
    dir,
    certFile,
    keyFile,
    certPem: () => readFile(certFile, 'utf8'),
    // Issues a server certificate; `hosts` are DNS names or IP addresses,
    // named only in subjectAltName: the common name is no host name, so the
    // name constraints of the build's test CA never read it as one.
    async issue(label, { hosts = ['localhost', '127.0.0.1'], days: validDays = days } = {}) {
      const key = path.join(dir, `${label}.key`);
      const csr = path.join(dir, `${label}.csr`);
      const cert = path.join(dir, `${label}.pem`);
      const ext = path.join(dir, `${label}.ext`);
      const altNames = hosts
        .map((host) => (/^[0-9.]+$/.test(host) || host.includes(':') ? `IP:${host}` : `DNS:${host}`))
        .join(',');
      await writeFile(
        ext,
        [
          'basicConstraints=critical,CA:FALSE',
          'keyUsage=critical,digitalSignature,keyEncipherment',
          'extendedKeyUsage=serverAuth',
          `subjectAltName=${altNames}`,
          '',
        ].join('\n')
      );
      await openssl(
        ['req', '-new', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
          '-keyout', key, '-out', csr, '-subj', `/CN=VORN test server ${label}`],
        dir
      );
      // A random serial: a CA that outlives one test run never repeats one.
      await openssl(
        ['x509', '-req', '-in', csr, '-CA', certFile, '-CAkey', keyFile, '-set_serial', `0x${randomBytes(8).toString('hex')}`,
          '-days', String(validDays), '-extfile', ext, '-out', cert],
        dir
      );
      return { cert, key, certPem: await readFile(cert, 'utf8'), keyPem: await readFile(key, 'utf8') };
    },
  };
}

// Makes `home`/.pki/nssdb trust the CA for web sites.
export async function trustInNss(home, caCertFile, { nickname = 'VORN Test CA' } = {}) {
  const db = path.join(home, '.pki', 'nssdb');
  await mkdir(db, { recursive: true, mode: 0o700 });
  try {
    await run('certutil', ['-N', '-d', `sql:${db}`, '--empty-password']);
  } catch (error) {
    // An existing database is fine.
    if (!/already exists|SEC_ERROR_BAD_DATABASE/.test(String(error.stderr))) {
      const list = await run('certutil', ['-L', '-d', `sql:${db}`]).catch(() => null);
      if (!list) throw new Error(`certutil -N failed: ${error.stderr || error.message}`);
    }
  }
  try {
    await run('certutil', ['-A', '-d', `sql:${db}`, '-n', nickname, '-t', 'C,,', '-i', caCertFile]);
  } catch (error) {
    throw new Error(`certutil -A failed: ${error.stderr || error.message}`);
  }
  return db;
}
