# The scheduler state of a process, for the tests that stop a run and resume it.


def state(pid):
    """The process's scheduler state letter (T stopped, Z ended), or None once it is reaped."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return None
