"""The end-to-end control channel.

Every page served in control mode loads /e2e/agent.js, which registers the
page as an agent and long-polls for orders. A test (or the demo scenario)
sends an order to an agent and waits for the settled result. The same object
keeps the log of page requests and the events pages report, so that a test
can see what the client loaded.
"""

import collections
import itertools
import threading
import time

POLL_SECONDS = 15
# An agent that has neither a pending poll nor polled this recently is gone
# (its page navigated away or its window closed without saying goodbye).
AGENT_GRACE_SECONDS = 4


class Agent:
    def __init__(self, agent_id, info, site):
        self.id = agent_id
        self.info = info
        self.site = site
        self.created = time.monotonic()
        self.last_contact = self.created
        self.polling = 0
        self.polls = 0  # numbers each poll; only the latest may take an order
        self.gone = False
        self.orders = collections.deque()

    def alive(self, now):
        return not self.gone and (self.polling > 0 or now - self.last_contact < AGENT_GRACE_SECONDS)

    def describe(self, now):
        return dict(self.info, id=self.id, site=self.site, alive=self.alive(now))


class Control:
    def __init__(self):
        self._lock = threading.Condition()
        self._agent_ids = itertools.count(1)
        self._order_ids = itertools.count(1)
        self._agents = {}
        self._results = {}
        self._requests = []
        self._events = []
        self._unreachable = set()
        self._polls_held_until = 0.0

    # ------------------------------------------------------------ outages

    def set_unreachable(self, site, unreachable):
        with self._lock:
            (self._unreachable.add if unreachable else self._unreachable.discard)(site)

    def unreachable(self, site):
        with self._lock:
            return site in self._unreachable

    # ------------------------------------------------------------ page side

    def hello(self, info, site):
        with self._lock:
            agent = Agent(next(self._agent_ids), info, site)
            self._agents[agent.id] = agent
            self._lock.notify_all()
            return agent.id

    def bye(self, agent_id):
        with self._lock:
            agent = self._agents.get(agent_id)
            if agent:
                agent.gone = True
                self._lock.notify_all()

    def next_order(self, agent_id):
        """The agent's next order, None after POLL_SECONDS (or once polls are no
        longer held), KeyError if unknown."""
        with self._lock:
            agent = self._agents.get(agent_id)
            if agent is None or agent.gone:
                raise KeyError(agent_id)
            agent.polling += 1
            agent.polls += 1
            poll = agent.polls
            # An agent polls once at a time: a newer poll means this one's
            # request was dropped by the page (a load cancelled under it),
            # and an order handed to it would be lost.
            self._lock.notify_all()
            current = lambda: agent.polls == poll
            started = agent.last_contact = time.monotonic()
            try:
                while not ((agent.orders and current()) or agent.gone or not current()):
                    remaining = max(started + POLL_SECONDS, self._polls_held_until) - time.monotonic()
                    if remaining <= 0:
                        break
                    self._lock.wait(remaining)
                return agent.orders.popleft() if agent.orders and current() else None
            finally:
                agent.polling -= 1
                agent.last_contact = time.monotonic()

    def result(self, order_id, result):
        with self._lock:
            self._results[order_id] = result
            self._lock.notify_all()

    def event(self, site, event):
        with self._lock:
            self._events.append(dict(event, n=len(self._events) + 1, site=site, time=time.time()))
            self._lock.notify_all()

    def request(self, entry):
        with self._lock:
            self._requests.append(dict(entry, n=len(self._requests) + 1, time=time.time()))
            self._lock.notify_all()

    # ------------------------------------------------------------ test side

    def hold_polls(self, seconds):
        """Polls waiting now or starting meanwhile end no sooner than `seconds`
        from now unless an order comes: the agents make no requests of their
        own meanwhile, for measuring a client left alone."""
        with self._lock:
            self._polls_held_until = time.monotonic() + seconds
            self._lock.notify_all()

    def agents(self):
        with self._lock:
            now = time.monotonic()
            return [agent.describe(now) for agent in self._agents.values()]

    def order(self, agent_id, order, timeout):
        """Queues `order` for the agent and waits for its result.

        Returns the result, or a dict with state "timeout", "gone" or "no-agent".
        """
        with self._lock:
            agent = self._agents.get(agent_id)
            if agent is None or not agent.alive(time.monotonic()):
                return {"state": "no-agent"}
            order_id = next(self._order_ids)
            agent.orders.append(dict(order, id=order_id))
            self._lock.notify_all()
            # A page that navigates away (as abrir_tavoru may make it) never answers.
            if not self._lock.wait_for(lambda: order_id in self._results or agent.gone, timeout):
                return {"state": "timeout"}
            if order_id not in self._results:
                return {"state": "gone"}
            return self._results.pop(order_id)

    def requests_since(self, n):
        with self._lock:
            return self._requests[n:]

    def events_since(self, n):
        with self._lock:
            return self._events[n:]
