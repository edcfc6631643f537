// The machine's processes as /proc shows them, for tests and benchmarks that
// look for what a program started.
import { readFile, readdir } from 'node:fs/promises';

// The fields of /proc/PID/stat after the command name (the state first, then
// the parent, the group, the session, ...), or null once the process is gone.
// The name may hold spaces and parentheses; the fields after its last ")"
// are fixed.
export async function processStat(pid) {
  try {
    const text = await readFile(`/proc/${pid}/stat`, 'utf8');
    return text.slice(text.lastIndexOf(')') + 2).split(' ');
  } catch {
    return null;
  }
}

// Whether a state field is that of a process that has ended (a zombie).
export const ended = (state) => state === 'Z' || state === 'X';

// The running processes: pid → { parent, session }.
export async function processTable() {
  const table = new Map();
  for (const name of await readdir('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const fields = await processStat(name);
    if (fields === null || ended(fields[0])) continue;
    table.set(Number(name), { parent: Number(fields[1]), session: Number(fields[3]) });
  }
  return table;
}

// The processes of `table` that descend from one of `roots`, the roots
// included.
export function descendants(table, roots) {
  const found = new Set(roots);
  let grown = true;
  while (grown) {
    grown = false;
    for (const [pid, { parent }] of table) {
      if (!found.has(pid) && found.has(parent)) {
        found.add(pid);
        grown = true;
      }
    }
  }
  return [...found];
}
