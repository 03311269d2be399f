-- A PostgreSQL database of the world table's schema version 2, kept for tst_server_migration:
-- later servers must load it (psql -v ON_ERROR_STOP=1 -f), open it and find all of its data.
-- Made once: write_schema_database postgresql://morvane@127.0.0.1:PORT/EMPTY-DATABASE,
-- the writer built at the commit that added this file (version 2 current),
-- against an empty database of PostgreSQL 15 (initdb -U morvane -E UTF8 --locale=C), then
-- pg_dump --format=plain --no-owner --no-privileges; pg_dump's \restrict and \unrestrict
-- lines taken out, so that a psql older than 15.14 reads it too. Do not edit by hand.
--
-- PostgreSQL database dump
--


-- Dumped from database version 15.18 (Debian 15.18-0+deb12u1)
-- Dumped by pg_dump version 15.18 (Debian 15.18-0+deb12u1)

SET statement_timeout = 0;
SET lock_timeout = 0;
SET idle_in_transaction_session_timeout = 0;
SET client_encoding = 'UTF8';
SET standard_conforming_strings = on;
SELECT pg_catalog.set_config('search_path', '', false);
SET check_function_bodies = false;
SET xmloption = content;
SET client_min_messages = warning;
SET row_security = off;

SET default_tablespace = '';

SET default_table_access_method = heap;

--
-- Name: names; Type: TABLE; Schema: public; Owner: -
--

CREATE TABLE public.names (
    name_key text NOT NULL,
    player text NOT NULL,
    free_from bigint
);


--
-- Name: nonces; Type: TABLE; Schema: public; Owner: -
--

CREATE TABLE public.nonces (
    player text NOT NULL,
    nonce text NOT NULL,
    expires bigint NOT NULL
);


--
-- Name: players; Type: TABLE; Schema: public; Owner: -
--

CREATE TABLE public.players (
    key text NOT NULL,
    name text NOT NULL,
    created bigint NOT NULL,
    deleted bigint
);


--
-- Name: runs; Type: TABLE; Schema: public; Owner: -
--

CREATE TABLE public.runs (
    id text NOT NULL,
    player text NOT NULL,
    ticket text,
    seconds integer NOT NULL,
    objects integer NOT NULL,
    replay_sha256 text NOT NULL,
    replay bytea,
    ended bigint NOT NULL,
    state text NOT NULL,
    reason text NOT NULL,
    lease_token text,
    lease_until bigint,
    attempts integer NOT NULL
);


--
-- Name: schema_version; Type: TABLE; Schema: public; Owner: -
--

CREATE TABLE public.schema_version (
    version integer NOT NULL
);


--
-- Name: tickets; Type: TABLE; Schema: public; Owner: -
--

CREATE TABLE public.tickets (
    id text NOT NULL,
    player text NOT NULL,
    seed bigint NOT NULL,
    issued bigint NOT NULL,
    started bigint,
    run text
);


--
-- Data for Name: names; Type: TABLE DATA; Schema: public; Owner: -
--

COPY public.names (name_key, player, free_from) FROM stdin;
zoë o'neil	5c2b7f62b1970b862813ae4043fd040c60edea10b8d4e267d446ac6eaed7d03a	\N
bob	d4b6aeccf755651b034b665d0c6320a0e5a0db56ee7b30f14d05d246de50dc65	\N
gone	0d734ce6a17561a5f29631f06bbc7617d783f4ef9dfe070b5d109b0ebfd92381	1801396800000
\.


--
-- Data for Name: nonces; Type: TABLE DATA; Schema: public; Owner: -
--

COPY public.nonces (player, nonce, expires) FROM stdin;
d4b6aeccf755651b034b665d0c6320a0e5a0db56ee7b30f14d05d246de50dc65	nonce-of-bob-0123456789	1798805162000
\.


--
-- Data for Name: players; Type: TABLE DATA; Schema: public; Owner: -
--

COPY public.players (key, name, created, deleted) FROM stdin;
5c2b7f62b1970b862813ae4043fd040c60edea10b8d4e267d446ac6eaed7d03a	Zoë O'Neil	1798804800000	\N
d4b6aeccf755651b034b665d0c6320a0e5a0db56ee7b30f14d05d246de50dc65	Bob	1798804800000	\N
0d734ce6a17561a5f29631f06bbc7617d783f4ef9dfe070b5d109b0ebfd92381	Gone	1798804800000	1798804800000
\.


--
-- Data for Name: runs; Type: TABLE DATA; Schema: public; Owner: -
--

COPY public.runs (id, player, ticket, seconds, objects, replay_sha256, replay, ended, state, reason, lease_token, lease_until, attempts) FROM stdin;
a52601dff64422428b0cac23b9523a40	5c2b7f62b1970b862813ae4043fd040c60edea10b8d4e267d446ac6eaed7d03a	cb1520da1bf3fbced16cb343c9dc8ceb	61	17	1f16b6ec54878084f3a447d5bac8312d88ad77c3cbe849caeecad973a68dfb51	\\x746865207265706c6179206f66205a6fc3ab27732072756e	1798804861000	board		\N	\N	1
3363124234fcea9f3fd652efc0e34d71	d4b6aeccf755651b034b665d0c6320a0e5a0db56ee7b30f14d05d246de50dc65	\N	9	6	0c0baeb1dd15da7caf6fdf5d27f0e20e26b0d51a5f45f9fa7f7f07a57d179cea	\\x626f622773206f66666c696e652072756e	1798804861000	queued		\N	\N	0
70f04eb33977e4357e3da9c0d24e94d9	d4b6aeccf755651b034b665d0c6320a0e5a0db56ee7b30f14d05d246de50dc65	\N	9	6	eabe9e41e0adcd3068b9a342deec42a0076550da6f67882aa043328bd0eae2bd	\N	1798804861000	awaiting-replay		\N	\N	0
\.


--
-- Data for Name: schema_version; Type: TABLE DATA; Schema: public; Owner: -
--

COPY public.schema_version (version) FROM stdin;
1
2
\.


--
-- Data for Name: tickets; Type: TABLE DATA; Schema: public; Owner: -
--

COPY public.tickets (id, player, seed, issued, started, run) FROM stdin;
cb1520da1bf3fbced16cb343c9dc8ceb	5c2b7f62b1970b862813ae4043fd040c60edea10b8d4e267d446ac6eaed7d03a	5247464176670675290	1798804800000	1798804800000	a52601dff64422428b0cac23b9523a40
b4e1db98edcb91733c2ff3442360a3d0	d4b6aeccf755651b034b665d0c6320a0e5a0db56ee7b30f14d05d246de50dc65	8598282426350176905	1798804861000	\N	\N
\.


--
-- Name: names names_pkey; Type: CONSTRAINT; Schema: public; Owner: -
--

ALTER TABLE ONLY public.names
    ADD CONSTRAINT names_pkey PRIMARY KEY (name_key);


--
-- Name: nonces nonces_pkey; Type: CONSTRAINT; Schema: public; Owner: -
--

ALTER TABLE ONLY public.nonces
    ADD CONSTRAINT nonces_pkey PRIMARY KEY (player, nonce);


--
-- Name: players players_pkey; Type: CONSTRAINT; Schema: public; Owner: -
--

ALTER TABLE ONLY public.players
    ADD CONSTRAINT players_pkey PRIMARY KEY (key);


--
-- Name: runs runs_pkey; Type: CONSTRAINT; Schema: public; Owner: -
--

ALTER TABLE ONLY public.runs
    ADD CONSTRAINT runs_pkey PRIMARY KEY (id);


--
-- Name: runs runs_player_replay_sha256_key; Type: CONSTRAINT; Schema: public; Owner: -
--

ALTER TABLE ONLY public.runs
    ADD CONSTRAINT runs_player_replay_sha256_key UNIQUE (player, replay_sha256);


--
-- Name: tickets tickets_pkey; Type: CONSTRAINT; Schema: public; Owner: -
--

ALTER TABLE ONLY public.tickets
    ADD CONSTRAINT tickets_pkey PRIMARY KEY (id);


--
-- Name: nonces_by_expiry; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX nonces_by_expiry ON public.nonces USING btree (expires);


--
-- Name: runs_by_player; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX runs_by_player ON public.runs USING btree (player, ended);


--
-- Name: runs_by_state; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX runs_by_state ON public.runs USING btree (state, ended);


--
-- PostgreSQL database dump complete
--


