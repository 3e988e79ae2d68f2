/*
 * Runs a scripted HTTP server on a background thread so that client code can be tested over real
 * loopback sockets. The constructor opens the listening socket and a wake pipe before it starts
 * the thread; Serve accepts a connection and Handle finishes with it before the next is taken.
 * Requested paths are shared with the test thread under mMutex, while mHung belongs to the server
 * thread until the destructor has joined it.
 */
#include "content/TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace content_test {

namespace {
int ListenLoopback(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket");
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port; getsockname then reads back which one it chose.
  a.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0) {
    ::close(fd);
    throw std::runtime_error("bind/listen");
  }
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}
}  // namespace

TestHttpServer::TestHttpServer(Script script) : mScript(std::move(script)) {
  mListen = ListenLoopback(mPort);
  if (::pipe(mWake) != 0) throw std::runtime_error("pipe");
  mThread = std::thread([this] { Serve(); });
}

TestHttpServer::~TestHttpServer() {
  mStop = true;
  // The byte ends a poll in progress at once instead of after its timeout, and it waits in the
  // pipe if the thread is still busy in Handle.
  char c = 'x';
  (void)!::write(mWake[1], &c, 1);
  mThread.join();
  for (int fd : mHung) ::close(fd);
  ::close(mListen);
  ::close(mWake[0]);
  ::close(mWake[1]);
}

std::vector<std::string> TestHttpServer::Paths() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mPaths;
}

int TestHttpServer::UnusedPort() {
  int port = 0;
  int fd = ListenLoopback(port);
  ::close(fd);
  return port;
}

void TestHttpServer::Serve() {
  while (!mStop) {
    pollfd fds[2] = {{mListen, POLLIN, 0}, {mWake[0], POLLIN, 0}};
    if (::poll(fds, 2, 1000) <= 0) continue;
    if (fds[1].revents) break;
    if (fds[0].revents & POLLIN) {
      int fd = ::accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) Handle(fd);
    }
  }
}

void TestHttpServer::Handle(int fd) {
  std::string req;
  char buf[4096];
  while (req.find("\r\n\r\n") == std::string::npos && req.size() < 65536) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) break;
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    req.append(buf, static_cast<size_t>(n));
    if (req[0] < 'A' || req[0] > 'Z') {  // not plain HTTP (a TLS handshake, say): hang up
      ::close(fd);
      return;
    }
  }
  std::string method, path;
  size_t sp1 = req.find(' '), sp2 = sp1 == std::string::npos ? sp1 : req.find(' ', sp1 + 1);
  if (sp2 != std::string::npos) {
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path is the two characters from 4,
    // "/a". Without two spaces both strings stay empty and the request still counts.
    method = req.substr(0, sp1);
    path = req.substr(sp1 + 1, sp2 - sp1 - 1);
  }
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mPaths.push_back(path);
  }
  ++mCount;
  HttpAnswer a = mScript ? mScript(method, path) : HttpAnswer{404, "", false, "", -1};
  if (a.hang) {
    mHung.push_back(fd);
    return;
  }
  // An announced length of 100 with a 5-byte body makes the client see the connection close 95
  // bytes early. HEAD keeps the length but sends no body.
  std::string head = "HTTP/1.1 " + std::to_string(a.status) + " " + Reason(a.status) +
                     "\r\nContent-Length: " +
                     std::to_string(a.announced >= 0 ? static_cast<unsigned long long>(a.announced) : a.body.size()) +
                     "\r\n" + a.headers + "Connection: close\r\n\r\n";
  std::string out = head + (method == "HEAD" ? std::string() : a.body);
  size_t done = 0;
  while (done < out.size()) {
    // MSG_NOSIGNAL turns a client that has gone away into an error return instead of a SIGPIPE
    // that would kill the test process.
    ssize_t n = ::send(fd, out.data() + done, out.size() - done, MSG_NOSIGNAL);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
}

}  // namespace content_test
