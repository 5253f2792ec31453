#pragma once

#include <csignal>

#include <sys/resource.h>

namespace korvane::test {

// Makes writes of this process beyond `bytes` fail with EFBIG, as on a full
// disk, for its lifetime. SIGXFSZ is ignored meanwhile, or the first such
// write would end the process.
class ScopedFullDisk {
public:
    explicit ScopedFullDisk(rlim_t bytes)
    {
        m_Handler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_Previous);
        const rlimit limit{bytes, m_Previous.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~ScopedFullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &m_Previous);
        std::signal(SIGXFSZ, m_Handler);
    }
    ScopedFullDisk(const ScopedFullDisk&) = delete;
    ScopedFullDisk& operator=(const ScopedFullDisk&) = delete;

private:
    rlimit m_Previous{};
    void (*m_Handler)(int) = nullptr;
};

} // namespace korvane::test
