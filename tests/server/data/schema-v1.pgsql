-- A PostgreSQL database of the world table's schema version 1, kept for tst_server_migration:
-- later servers must load it (psql -v ON_ERROR_STOP=1 -f), open it and find all of its data.
-- Made once: write_schema_database postgresql://morvane@127.0.0.1:PORT/EMPTY-DATABASE,
-- the writer as it is now (it takes a PostgreSQL URL since) built in a copy of commit 2325988, when version 1 was current,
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
zoë o'neil	59f4331ee05047ec46c92f05b6e2e09ca4bfe4d604bc9b7e3a0a01eda6021efa	\N
bob	9e7dc6ee2374c591dbee4e405fbfc38192a73b9c2c60219ac110de5fbc5aa04d	\N
gone	e9e33f78b1c3a5d02b195351777c8a4e33ae85897deae16400c879040e0843a1	1801396800000
\.


--
-- Data for Name: nonces; Type: TABLE DATA; Schema: public; Owner: -
--

COPY public.nonces (player, nonce, expires) FROM stdin;
9e7dc6ee2374c591dbee4e405fbfc38192a73b9c2c60219ac110de5fbc5aa04d	nonce-of-bob-0123456789	1798805162000
\.


--
-- Data for Name: players; Type: TABLE DATA; Schema: public; Owner: -
--

COPY public.players (key, name, created, deleted) FROM stdin;
59f4331ee05047ec46c92f05b6e2e09ca4bfe4d604bc9b7e3a0a01eda6021efa	Zoë O'Neil	1798804800000	\N
9e7dc6ee2374c591dbee4e405fbfc38192a73b9c2c60219ac110de5fbc5aa04d	Bob	1798804800000	\N
e9e33f78b1c3a5d02b195351777c8a4e33ae85897deae16400c879040e0843a1	Gone	1798804800000	1798804800000
\.


--
-- Data for Name: runs; Type: TABLE DATA; Schema: public; Owner: -
--

COPY public.runs (id, player, ticket, seconds, objects, replay_sha256, replay, ended, state, reason, lease_token, lease_until, attempts) FROM stdin;
0842b03bf0a5a2909edbebbaa328f239	59f4331ee05047ec46c92f05b6e2e09ca4bfe4d604bc9b7e3a0a01eda6021efa	7de662761b420e49680fc6418cc0d863	61	17	1f16b6ec54878084f3a447d5bac8312d88ad77c3cbe849caeecad973a68dfb51	\\x746865207265706c6179206f66205a6fc3ab27732072756e	1798804861000	board		\N	\N	1
18352e9ed5ffe009e90cd345d05ce8cd	9e7dc6ee2374c591dbee4e405fbfc38192a73b9c2c60219ac110de5fbc5aa04d	\N	9	6	0c0baeb1dd15da7caf6fdf5d27f0e20e26b0d51a5f45f9fa7f7f07a57d179cea	\\x626f622773206f66666c696e652072756e	1798804861000	queued		\N	\N	0
0b730fefef4a353358f66daafda3dede	9e7dc6ee2374c591dbee4e405fbfc38192a73b9c2c60219ac110de5fbc5aa04d	\N	9	6	eabe9e41e0adcd3068b9a342deec42a0076550da6f67882aa043328bd0eae2bd	\N	1798804861000	awaiting-replay		\N	\N	0
\.


--
-- Data for Name: schema_version; Type: TABLE DATA; Schema: public; Owner: -
--

COPY public.schema_version (version) FROM stdin;
1
\.


--
-- Data for Name: tickets; Type: TABLE DATA; Schema: public; Owner: -
--

COPY public.tickets (id, player, seed, issued, started, run) FROM stdin;
7de662761b420e49680fc6418cc0d863	59f4331ee05047ec46c92f05b6e2e09ca4bfe4d604bc9b7e3a0a01eda6021efa	4553413777992775973	1798804800000	1798804800000	0842b03bf0a5a2909edbebbaa328f239
9c69e40199045bb6eea3670d5c5a1327	9e7dc6ee2374c591dbee4e405fbfc38192a73b9c2c60219ac110de5fbc5aa04d	-3918363222457700719	1798804861000	\N	\N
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


