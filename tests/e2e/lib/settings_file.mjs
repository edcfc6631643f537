// The text of desktop-settings.json that a test places before the launch.
//
//   settingsFile({ servers: [{ url: 'https://127.0.0.1:8443/', label: 'Greffe' }], autoOpen: true })
//
// A server entry gives its `url` and whatever else differs from a server
// never checked nor opened; `active` is the first server's unless given.
export function settingsFile({ servers = [], active = servers[0]?.url ?? '', autoOpen = false, zoom = 1.0 } = {}) {
  return JSON.stringify({
    version: 1,
    active,
    auto_open: autoOpen,
    servers: servers.map(({ url, label = '', last_ok = 0, last_latency_ms = 0, last_opened = 0 }) => ({
      url, label, last_ok, last_latency_ms, last_opened,
    })),
    window: { width: 1100, height: 760, maximized: false, zoom },
  });
}
