"""TODO"""


def assets():
    return []
