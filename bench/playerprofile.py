# The player's profile as the benchmarks that run it set it up. Used by
# startup_bench.sh and map_play_bench.sh.
import os


def profile_path(config):
    """The player's profile below the configuration folder (XDG_CONFIG_HOME)."""
    return os.path.join(config, "HARNOX", "RB7700D", "zodirovu.ini")


def set_map_visible(profile, visible):
    """The GUI section's MAPVISIBLE key: whether the map window shows at start-up."""
    with open(profile, encoding="utf-8") as f:
        lines = [l for l in f.read().splitlines() if not l.upper().startswith("MAPVISIBLE=")]
    at = next(i for i, l in enumerate(lines) if l.strip().upper() == "[GUI]") + 1
    lines.insert(at, f"MAPVISIBLE={1 if visible else 0}")
    with open(profile, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
