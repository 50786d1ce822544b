// One player's line between the benchmark's downloaders and its nginx: a TCP
// proxy on 127.0.0.1 that holds each direction's bytes for half a round trip
// and paces them to the line's rate, so that every request costs what it costs
// a player instead of nothing, as it does over loopback.
//
//   line_proxy --dinle 127.0.0.1:PORT --hedef 127.0.0.1:PORT [--rtt-ms 40] [--mbit 100]
//              [--kuyruk-kb 256] [--baglanti-basina]
//
// PORT 0 in --dinle takes a free port. Once listening it prints
// "dinle 127.0.0.1:<port>" on standard output; on SIGTERM or SIGINT it prints
// what it carried on standard error and exits 0.
//
// The model, per direction (client to server, server to client):
//   - The rate is shared by all connections of that direction, as on one
//     player's line: the launcher's workers, curl's or aria2c's transfers all
//     share one downstream and one upstream. --baglanti-basina gives each
//     connection a line of its own instead.
//   - Bytes read from one side at time t leave the line's queue at
//     max(t, when the queue's last bytes leave) + size / rate and reach the
//     other side half a round trip later. A FIN follows the connection's last
//     bytes the same way.
//   - The queue holds about --kuyruk-kb KiB (256: about 21 ms at 100 Mbit/s);
//     while it is full, no connection of that direction is read, so the
//     senders wait under their own TCP flow control, as behind a full router
//     queue (no loss).
//   - A new connection pays its TCP handshake: the client's bytes leave no
//     sooner than one round trip after the proxy accepted it (and reach the
//     server half a round trip later).
//   - Not emulated: loss, slow start and the receive window across the line
//     (each side's own connection to the proxy is over loopback).
//
// One thread, epoll, level-triggered; a min-heap of due times drives one timerfd.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using Ns = int64_t;

Ns now_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return Ns(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// One direction of a line: a FIFO queue drained at the line's rate.
struct Line {
  double ns_per_byte = 0;  // 0: no rate limit, delay only
  Ns queue_ns = 0;         // how far ahead the queue may run before reads stop
  Ns free_at = 0;          // when the bytes queued so far have all left
  std::deque<uint64_t> waiting;  // flows queued for their turn to be read
  bool wake_armed = false;

  bool has_room(Ns now) const { return ns_per_byte == 0 || free_at - now < queue_ns; }
  // When the queue will have room again (only meaningful while it has none).
  Ns room_at() const { return free_at - queue_ns + 1; }
  // Takes `bytes` read at `now` into the queue; returns when they have left it.
  Ns depart(Ns now, size_t bytes) {
    Ns start = std::max(now, free_at);
    free_at = start + Ns(double(bytes) * ns_per_byte);
    return free_at;
  }
};

struct Chunk {
  Ns due = 0;  // when it reaches the other side
  std::vector<char> data;
  size_t off = 0;
  bool fin = false;
};

// Bytes from one socket of a connection to the other.
struct Flow {
  int from = -1;
  int to = -1;
  Line* line = nullptr;
  std::deque<Chunk> queue;
  size_t held = 0;          // bytes read and not yet written
  bool fin_read = false;
  bool fin_sent = false;
  bool line_full = false;   // in the line's queue of waiting flows
  bool want_out = false;    // a due chunk waits for the socket to take it
  Ns timer_at = -1;         // the due time a timer entry stands for, -1 none
};

struct Conn {
  uint64_t id = 0;
  int client = -1;
  int server = -1;
  bool connected = false;
  Ns handshake_done = 0;
  Flow flows[2];  // 0: client to server, 1: server to client
  std::unique_ptr<Line> own[2];
  uint32_t mask[2] = {0, 0};  // current epoll interest of client, server
};

enum class TimerKind : uint8_t { flow, line_wake };

struct Timer {
  Ns due;
  uint64_t conn;  // 0 for the shared lines
  uint8_t dir;
  TimerKind kind;
  bool operator>(const Timer& o) const { return due > o.due; }
};

// A flow holds at most this much (in flight plus waiting for a slow reader)
// before its source is no longer read.
constexpr size_t kFlowCap = 4 << 20;
constexpr size_t kReadSize = 64 << 10;
constexpr uint32_t kRemoved = ~0u;  // a socket taken out of epoll
constexpr uint64_t kTagListen = 1, kTagTimer = 2, kTagSignal = 3;

struct Options {
  sockaddr_in listen{};
  sockaddr_in target{};
  Ns half_rtt = 20'000'000;
  double mbit = 100;
  size_t queue_kb = 256;
  bool per_connection = false;
};

bool parse_address(const char* text, sockaddr_in& out) {
  std::string s(text);
  size_t colon = s.rfind(':');
  if (colon == std::string::npos) return false;
  out.sin_family = AF_INET;
  if (inet_pton(AF_INET, s.substr(0, colon).c_str(), &out.sin_addr) != 1) return false;
  char* end = nullptr;
  long port = std::strtol(s.c_str() + colon + 1, &end, 10);
  if (*end != '\0' || port < 0 || port > 65535) return false;
  out.sin_port = htons(uint16_t(port));
  return true;
}

class Proxy {
 public:
  explicit Proxy(const Options& o) : opt_(o) {
    for (auto& line : shared_) configure(line);
  }

  int run() {
    ep_ = epoll_create1(EPOLL_CLOEXEC);
    listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(listen_fd_, reinterpret_cast<const sockaddr*>(&opt_.listen), sizeof opt_.listen) != 0 ||
        listen(listen_fd_, 512) != 0) {
      std::fprintf(stderr, "line_proxy: cannot listen: %s\n", std::strerror(errno));
      return 1;
    }
    sockaddr_in bound{};
    socklen_t len = sizeof bound;
    getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&bound), &len);
    char host[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &bound.sin_addr, host, sizeof host);
    std::printf("dinle %s:%u\n", host, unsigned(ntohs(bound.sin_port)));
    std::fflush(stdout);

    timer_fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    sigprocmask(SIG_BLOCK, &stop, nullptr);
    signal(SIGPIPE, SIG_IGN);
    signal_fd_ = signalfd(-1, &stop, SFD_NONBLOCK | SFD_CLOEXEC);
    add(listen_fd_, EPOLLIN, kTagListen);
    add(timer_fd_, EPOLLIN, kTagTimer);
    add(signal_fd_, EPOLLIN, kTagSignal);

    std::vector<epoll_event> events(256);
    while (!stopping_) {
      Ns now = now_ns();
      int wait_ms = -1;
      if (!timers_.empty() && timers_.top().due <= now) wait_ms = 0;
      int n = epoll_wait(ep_, events.data(), int(events.size()), wait_ms);
      if (n < 0 && errno != EINTR) {
        std::fprintf(stderr, "line_proxy: epoll_wait: %s\n", std::strerror(errno));
        return 1;
      }
      for (int i = 0; i < n; ++i) dispatch(events[i]);
      run_timers();
      arm_timer();
    }
    std::fprintf(stderr, "line_proxy: %llu connections, %llu bytes to the server, %llu bytes to the clients\n",
                 static_cast<unsigned long long>(accepted_), static_cast<unsigned long long>(carried_[0]),
                 static_cast<unsigned long long>(carried_[1]));
    return 0;
  }

 private:
  void configure(Line& line) const {
    line.ns_per_byte = opt_.mbit > 0 ? 8000.0 / opt_.mbit : 0;
    line.queue_ns = Ns(double(opt_.queue_kb) * 1024 * line.ns_per_byte);
  }

  void add(int fd, uint32_t events, uint64_t tag) {
    epoll_event ev{};
    ev.events = events;
    ev.data.u64 = tag;
    epoll_ctl(ep_, EPOLL_CTL_ADD, fd, &ev);
  }

  static uint64_t tag_of(uint64_t id, int side) { return (id << 2) | uint64_t(side); }

  void dispatch(const epoll_event& ev) {
    uint64_t tag = ev.data.u64;
    if (tag == kTagListen) return accept_all();
    if (tag == kTagTimer) {
      uint64_t expirations;
      while (read(timer_fd_, &expirations, sizeof expirations) > 0) {
      }
      armed_at_ = -1;
      return;
    }
    if (tag == kTagSignal) {
      stopping_ = true;
      return;
    }
    uint64_t id = tag >> 2;
    int side = int(tag & 3);  // 0: the client's socket, 1: the server's
    auto it = conns_.find(id);
    if (it == conns_.end()) return;
    Conn& c = *it->second;
    if (ev.events & EPOLLERR) return close_conn(id);
    if (side == 1 && !c.connected && (ev.events & (EPOLLOUT | EPOLLERR | EPOLLHUP))) {
      int err = 0;
      socklen_t len = sizeof err;
      getsockopt(c.server, SOL_SOCKET, SO_ERROR, &err, &len);
      if (err != 0) return close_conn(id);
      c.connected = true;
      if (!write_due(c, 0)) return;
      update(c);
    }
    // A socket carries out one flow and in the other: the client's socket is
    // read by flow 0 and written by flow 1.
    int out_flow = side;
    int in_flow = 1 - side;
    if ((ev.events & EPOLLOUT) && c.flows[in_flow].want_out) {
      c.flows[in_flow].want_out = false;
      if (!write_due(c, in_flow)) return;
    }
    if (ev.events & (EPOLLIN | EPOLLHUP)) {
      on_readable(c, out_flow);
      if (conns_.find(id) == conns_.end()) return;
    }
    // Both ways through this socket are over while the other socket still
    // delivers: epoll would report the hang-up again and again.
    if ((ev.events & EPOLLHUP) && c.flows[out_flow].fin_read && c.flows[in_flow].fin_sent) {
      epoll_ctl(ep_, EPOLL_CTL_DEL, side == 0 ? c.client : c.server, nullptr);
      c.mask[side] = kRemoved;
      return;
    }
    update(c);
  }

  void accept_all() {
    for (;;) {
      int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) return;
      int server = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      if (server < 0) {
        close(fd);
        continue;
      }
      int one = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      int r = connect(server, reinterpret_cast<const sockaddr*>(&opt_.target), sizeof opt_.target);
      if (r != 0 && errno != EINPROGRESS) {
        close(fd);
        close(server);
        continue;
      }
      auto c = std::make_unique<Conn>();
      c->id = next_id_++;
      c->client = fd;
      c->server = server;
      c->connected = (r == 0);
      c->handshake_done = now_ns() + 2 * opt_.half_rtt;  // SYN out, SYN-ACK back
      for (int d = 0; d < 2; ++d) {
        Flow& f = c->flows[d];
        f.from = d == 0 ? fd : server;
        f.to = d == 0 ? server : fd;
        if (opt_.per_connection) {
          c->own[d] = std::make_unique<Line>();
          configure(*c->own[d]);
          f.line = c->own[d].get();
        } else {
          f.line = &shared_[d];
        }
      }
      add(fd, 0, tag_of(c->id, 0));
      add(server, 0, tag_of(c->id, 1));
      ++accepted_;
      Conn& ref = *c;
      conns_.emplace(c->id, std::move(c));
      update(ref);
    }
  }

  enum class Pulled { data, again, fin, closed };

  // Called when the flow's source is readable. While other connections wait
  // for room on the same line, this one queues behind them: the line is read
  // in turns (one read each), so no connection takes it over.
  void on_readable(Conn& c, int d) {
    Flow& f = c.flows[d];
    if (f.fin_read || f.held >= kFlowCap || f.line_full) return;
    Line& line = *f.line;
    if (!line.waiting.empty() || !line.has_room(now_ns())) {
      f.line_full = true;
      line.waiting.push_back(tag_of(c.id, d));
      arm_wake(line, c, d);
      return;
    }
    pull(c, d);
  }

  // One read from the flow's source into its queue.
  Pulled pull(Conn& c, int d) {
    Flow& f = c.flows[d];
    ssize_t n = recv(f.from, buffer_, sizeof buffer_, 0);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return Pulled::again;
      close_conn(c.id);
      return Pulled::closed;
    }
    Ns now = now_ns();
    Chunk chunk;
    if (n == 0) {
      f.fin_read = true;
      chunk.fin = true;
      chunk.due = now + opt_.half_rtt;
    } else {
      Ns left = f.line->depart(now, size_t(n));
      if (d == 0) left = std::max(left, c.handshake_done);
      chunk.due = left + opt_.half_rtt;
      chunk.data.assign(buffer_, buffer_ + n);
      f.held += size_t(n);
    }
    if (!f.queue.empty()) chunk.due = std::max(chunk.due, f.queue.back().due);
    f.queue.push_back(std::move(chunk));
    schedule_flow(c, d);
    return n == 0 ? Pulled::fin : Pulled::data;
  }

  void arm_wake(Line& line, const Conn& c, int d) {
    if (line.wake_armed) return;
    line.wake_armed = true;
    timers_.push({line.room_at(), opt_.per_connection ? c.id : 0, uint8_t(d), TimerKind::line_wake});
  }

  void schedule_flow(Conn& c, int d) {
    Flow& f = c.flows[d];
    if (f.queue.empty() || f.want_out) return;
    Ns due = f.queue.front().due;
    if (f.timer_at == due) return;
    f.timer_at = due;
    timers_.push({due, c.id, uint8_t(d), TimerKind::flow});
  }

  // Writes the flow's chunks that are due. False when the connection was closed.
  bool write_due(Conn& c, int d) {
    Flow& f = c.flows[d];
    Ns now = now_ns();
    if (d == 0 && !c.connected) return true;  // connect completion writes them
    while (!f.queue.empty() && f.queue.front().due <= now) {
      Chunk& chunk = f.queue.front();
      if (chunk.fin) {
        shutdown(f.to, SHUT_WR);
        f.fin_sent = true;
        f.queue.pop_front();
        if (c.flows[0].fin_sent && c.flows[1].fin_sent) {
          close_conn(c.id);
          return false;
        }
        continue;
      }
      ssize_t n = send(f.to, chunk.data.data() + chunk.off, chunk.data.size() - chunk.off, MSG_NOSIGNAL);
      if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
          f.want_out = true;
          return true;
        }
        close_conn(c.id);
        return false;
      }
      chunk.off += size_t(n);
      carried_[d] += uint64_t(n);
      f.held -= size_t(n);
      if (chunk.off < chunk.data.size()) {
        f.want_out = true;
        return true;
      }
      f.queue.pop_front();
    }
    schedule_flow(c, d);
    return true;
  }

  // Sets each socket's epoll interest from its flows' state.
  void update(Conn& c) {
    for (int side = 0; side < 2; ++side) {
      const Flow& out = c.flows[side];
      const Flow& in = c.flows[1 - side];
      uint32_t want = 0;
      if (!out.fin_read && out.held < kFlowCap && !out.line_full) want |= EPOLLIN;
      if (in.want_out) want |= EPOLLOUT;
      if (side == 1 && !c.connected) want |= EPOLLOUT;
      if (want == c.mask[side] || c.mask[side] == kRemoved) continue;
      c.mask[side] = want;
      epoll_event ev{};
      ev.events = want;
      ev.data.u64 = tag_of(c.id, side);
      epoll_ctl(ep_, EPOLL_CTL_MOD, side == 0 ? c.client : c.server, &ev);
    }
  }

  void close_conn(uint64_t id) {
    auto it = conns_.find(id);
    if (it == conns_.end()) return;
    close(it->second->client);
    close(it->second->server);
    conns_.erase(it);
  }

  void run_timers() {
    Ns now = now_ns();
    while (!timers_.empty() && timers_.top().due <= now) {
      Timer t = timers_.top();
      timers_.pop();
      if (t.kind == TimerKind::line_wake) {
        wake_line(t);
        continue;
      }
      auto it = conns_.find(t.conn);
      if (it == conns_.end()) continue;
      Conn& c = *it->second;
      Flow& f = c.flows[t.dir];
      if (f.timer_at != t.due) continue;  // superseded
      f.timer_at = -1;
      if (!write_due(c, t.dir)) continue;
      update(c);
    }
  }

  // The line has room again: the waiting connections read in turn while it
  // lasts; one that had more stays in the queue, at its end.
  void wake_line(const Timer& t) {
    Line* line = nullptr;
    if (t.conn == 0) {
      line = &shared_[t.dir];
    } else {
      auto it = conns_.find(t.conn);
      if (it == conns_.end()) return;
      line = it->second->own[t.dir].get();
    }
    line->wake_armed = false;
    while (!line->waiting.empty() && line->has_room(now_ns())) {
      uint64_t tag = line->waiting.front();
      line->waiting.pop_front();
      auto it = conns_.find(tag >> 2);
      if (it == conns_.end()) continue;
      Conn& c = *it->second;
      int d = int(tag & 3);
      Flow& f = c.flows[d];
      Pulled got = (f.fin_read || f.held >= kFlowCap) ? Pulled::again : pull(c, d);
      if (got == Pulled::closed) continue;
      if (got == Pulled::data) {
        line->waiting.push_back(tag);
      } else {
        f.line_full = false;
        update(c);
      }
    }
    if (!line->waiting.empty()) {
      line->wake_armed = true;
      timers_.push({line->room_at(), t.conn, t.dir, TimerKind::line_wake});
    }
  }

  void arm_timer() {
    if (timers_.empty()) return;
    Ns due = timers_.top().due;
    if (due == armed_at_) return;
    armed_at_ = due;
    itimerspec when{};
    when.it_value.tv_sec = due / 1'000'000'000;
    when.it_value.tv_nsec = due % 1'000'000'000;
    if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0) when.it_value.tv_nsec = 1;
    timerfd_settime(timer_fd_, TFD_TIMER_ABSTIME, &when, nullptr);
  }

  Options opt_;
  Line shared_[2];
  int ep_ = -1, listen_fd_ = -1, timer_fd_ = -1, signal_fd_ = -1;
  bool stopping_ = false;
  uint64_t next_id_ = 1;
  uint64_t accepted_ = 0;
  uint64_t carried_[2] = {0, 0};
  Ns armed_at_ = -1;
  std::unordered_map<uint64_t, std::unique_ptr<Conn>> conns_;
  std::priority_queue<Timer, std::vector<Timer>, std::greater<Timer>> timers_;
  char buffer_[kReadSize];
};

int usage() {
  std::fprintf(stderr,
               "usage: line_proxy --dinle 127.0.0.1:PORT --hedef 127.0.0.1:PORT [--rtt-ms 40] [--mbit 100] "
               "[--kuyruk-kb 256] [--baglanti-basina]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  bool have_listen = false, have_target = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (a == "--baglanti-basina") {
      opt.per_connection = true;
      continue;
    }
    if (!value) return usage();
    ++i;
    char* end = nullptr;
    if (a == "--dinle") {
      if (!parse_address(value, opt.listen)) return usage();
      have_listen = true;
    } else if (a == "--hedef") {
      if (!parse_address(value, opt.target)) return usage();
      have_target = true;
    } else if (a == "--rtt-ms") {
      double ms = std::strtod(value, &end);
      if (*end != '\0' || ms < 0) return usage();
      opt.half_rtt = Ns(ms * 1e6 / 2);
    } else if (a == "--mbit") {
      opt.mbit = std::strtod(value, &end);
      if (*end != '\0' || opt.mbit < 0) return usage();
    } else if (a == "--kuyruk-kb") {
      long kb = std::strtol(value, &end, 10);
      if (*end != '\0' || kb < 1) return usage();
      opt.queue_kb = size_t(kb);
    } else {
      return usage();
    }
  }
  if (!have_listen || !have_target) return usage();
  auto proxy = std::make_unique<Proxy>(opt);
  return proxy->run();
}
